// The benchmarks' build of the game (numblitz_observed: the game with the session's observer of
// bench/timing_trace.hpp) on the real clock: the timing trace agrees with the best time the game
// shows, the time box shows the same hundredths as when the session woke at every hundredth,
// and the session can end at the first game screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_picture.hpp"
#include "pty_terminal.hpp"
#include "session/real_clock.hpp"

namespace nb::test {
namespace {

int number_or(const std::string& text, int otherwise) {
    return number(text).value_or(otherwise);
}

int hundredths_of_day(const std::string& text) {
    unsigned h = 0, m = 0, s = 0, cs = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%u.%u", &h, &m, &s, &cs) != 4) return -1;
    return static_cast<int>(((h * 60 + m) * 60 + s) * 100 + cs);
}

// The hundredths from one time of day to a later one, over midnight too.
int hundredths_between(int from_cs, int to_cs) {
    return (to_cs - from_cs + 8'640'000) % 8'640'000;
}

TEST(ObservedGame, TheTraceGivesTheTurnLengthTheBestTimeBoxShows) {
    char name[] = "/tmp/numblitz-trace-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    PtyTerminal t(80, 24);
    t.start_program(NUMBLITZ_OBSERVED_BINARY, {"--no-sound"}, {{"NUMBLITZ_TIMING_TRACE", name}});
    int cell = 0;
    ASSERT_TRUE(t.wait_for([&] {
        const int target = number_or(pc_text(t, 30, 6, 9), -1);
        for (int c = 1; c <= 16; ++c) {
            const int left = 1 + ((c - 1) % 4) * 6;
            const int top = 5 + ((c - 1) / 4) * 5;
            if (number_or(pc_text(t, left, top + 1, 4), -2) == target) cell = c;
        }
        return cell != 0;
    })) << t.screen_text();
    t.wait_for([] { return false; }, std::chrono::milliseconds(300));
    t.click((1 + ((cell - 1) % 4) * 6 + 1) * 2 + 1, 5 + ((cell - 1) / 4) * 5 + 1);
    ASSERT_TRUE(t.wait_for([&] { return pc_text(t, 30, 19, 9).find("y/n?") != std::string::npos; }))
        << t.screen_text();
    const std::string best = pc_text(t, 30, 15, 9);
    t.send("\x1b");
    t.wait_exit();

    std::ifstream in(name);
    std::string kind;
    std::string clock;
    std::uint64_t clock_us = 0;
    int start_cs = -1;
    int press_cs = -1;
    std::uint64_t read_us = 0;
    std::stringstream all;
    for (std::string line; std::getline(in, line);) {
        all << line << "\n";
        std::istringstream fields(line);
        fields >> kind >> clock_us >> clock;
        if (kind == "flush" && press_cs < 0) start_cs = hundredths_of_day(clock);
        if (kind == "press") {
            fields >> read_us;
            if (press_cs < 0) press_cs = hundredths_of_day(clock);
            EXPECT_LE(read_us, clock_us) << "the press came before the reading that timed it";
        }
    }
    unlink(name);
    ASSERT_GE(start_cs, 0) << all.str();
    ASSERT_GE(press_cs, 0) << all.str();
    const int length_cs = hundredths_between(start_cs, press_cs);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d.%02d", length_cs / 100, length_cs % 100);
    EXPECT_EQ(best.substr(0, best.find(' ')), expected) << all.str();
}

// A pass of the trace (its wait line) or a presentation of the time box (its box line).
struct Moment {
    bool box = false;
    std::uint64_t clock_us = 0;  // the clock reading of the pass, or the one the box came from
    int cs = 0;                  // its hundredth of the day
    std::uint64_t until_us = 0;  // a pass's wait
    std::string text;            // what the box showed
};

// The trace's passes and box changes of the turn that began at its last flush (before
// `before_us`, the clock reading at which input came): `start_cs` is that flush's hundredth.
std::vector<Moment> turn_moments(const std::string& trace, std::uint64_t before_us, int& start_cs,
                                 std::string& all) {
    std::ifstream in(trace);
    std::vector<Moment> moments;
    start_cs = -1;
    all.clear();
    for (std::string line; std::getline(in, line);) {
        all += line + "\n";
        std::istringstream fields(line);
        std::string kind;
        std::string clock;
        Moment m;
        fields >> kind >> m.clock_us >> clock;
        if (m.clock_us >= before_us) break;
        m.cs = hundredths_of_day(clock);
        if (kind == "flush") {
            start_cs = m.cs;  // the last one before the turn's passes: the turn's start
            moments.clear();
        } else if (kind == "wait") {
            fields >> m.until_us;
            moments.push_back(m);
        } else if (kind == "box") {
            m.box = true;
            fields >> m.text;
            moments.push_back(m);
        }
    }
    return moments;
}

// A change of the time box, and what came before it since the previous change.
struct BoxChange {
    const Moment* box = nullptr;
    std::string expected;  // the time from the turn's start
    // Every pass since the previous change came in the hundredth it waited for (the wait's end
    // is a µs or two past that hundredth's start); one that read the clock a hundredth or more
    // later came late: the process was late.
    bool on_time = true;
    int step_cs = 0;  // hundredths since the previous change, or since the start
    int passes = -1;  // passes since the previous change; -1 for the first
};

std::vector<BoxChange> box_changes(const std::vector<Moment>& moments, int start_cs) {
    std::vector<BoxChange> changes;
    BoxChange next;
    const Moment* last_pass = nullptr;
    int passes = 0;
    for (const Moment& m : moments) {
        if (!m.box) {
            if (last_pass != nullptr && last_pass->until_us != 0 &&
                m.clock_us + 2 >= last_pass->until_us + 10'000) {
                next.on_time = false;
            }
            last_pass = &m;
            ++passes;
            continue;
        }
        next.box = &m;
        const int from_start = hundredths_between(start_cs, m.cs);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%d.%02d", from_start / 100, from_start % 100);
        next.expected = shown;
        next.step_cs =
            hundredths_between(changes.empty() ? start_cs : changes.back().box->cs, m.cs);
        if (!changes.empty()) next.passes = passes;
        changes.push_back(next);
        next = BoxChange{};
        passes = 0;
    }
    return changes;
}

int on_time_changes(const std::vector<BoxChange>& changes) {
    return static_cast<int>(std::count_if(changes.begin(), changes.end(),
                                          [](const BoxChange& c) { return c.on_time; }));
}

// On a loaded machine a pass can come late, and what follows it is not the rule's to answer for:
// the turn waits until ON_TIME_WANTED changes came on time, however long that takes (within
// the time below), rather than for a fixed time.
constexpr int ON_TIME_WANTED = 20;

// The first turn of the observed game left waiting until the trace shows ON_TIME_WANTED box
// changes that came on time (at most 60 s), then Escape: its start and its passes and box
// changes in order. `wait`: NUMBLITZ_POLL_WAIT, empty for play's rule.
std::vector<Moment> waiting_turn(const std::string& wait, int& start_cs, std::string& all) {
    char name[] = "/tmp/numblitz-trace-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    std::map<std::string, std::string> env = {{"NUMBLITZ_TIMING_TRACE", name}};
    if (!wait.empty()) env["NUMBLITZ_POLL_WAIT"] = wait;
    PtyTerminal t(80, 24);
    t.start_program(NUMBLITZ_OBSERVED_BINARY, {"--no-sound"}, env);
    t.wait_for([&] { return shown_target(t).has_value(); });
    auto next_look = std::chrono::steady_clock::now();
    t.wait_for(
        [&] {
            // The trace is written line by line as the program runs; read at most every 100 ms.
            if (std::chrono::steady_clock::now() < next_look) return false;
            next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            const std::vector<Moment> so_far =
                turn_moments(name, host::monotonic_us(), start_cs, all);
            return start_cs >= 0 &&
                   on_time_changes(box_changes(so_far, start_cs)) >= ON_TIME_WANTED;
        },
        std::chrono::seconds(60));
    // What the session does once input comes is not the waiting turn's.
    const std::uint64_t input_us = host::monotonic_us();
    t.send("\x1b");
    t.wait_exit();
    std::vector<Moment> moments = turn_moments(name, input_us, start_cs, all);
    unlink(name);
    return moments;
}

// Played, and waking at every hundredth as the session did before it woke only when the time
// box can change: the box shows the time of each other hundredth from the turn's start, as long
// as each pass comes in the hundredth it waited for (the trace shows the one that does not: the
// process was late). Played, one pass comes for each change; before, two.
TEST(ObservedGame, TheTimeBoxShowsTheSameHundredthsAsWhenTheSessionWokeEveryHundredth) {
    for (const auto& [wait, passes_per_change] :
         {std::pair<std::string, int>{"", 1}, std::pair<std::string, int>{"hundredth", 2}}) {
        int start_cs = -1;
        std::string all;
        const std::vector<Moment> moments = waiting_turn(wait, start_cs, all);
        ASSERT_GE(start_cs, 0) << all;
        const std::vector<BoxChange> changes = box_changes(moments, start_cs);
        for (const BoxChange& c : changes) {
            EXPECT_EQ(c.box->text, c.expected) << wait << "\n" << all;
            if (!c.on_time) continue;
            EXPECT_EQ(c.step_cs, 2) << wait << " at " << c.box->clock_us << "\n" << all;
            if (c.passes >= 0) {
                EXPECT_EQ(c.passes, passes_per_change) << wait << " at " << c.box->clock_us << "\n"
                                                       << all;
            }
        }
        EXPECT_GE(on_time_changes(changes), ON_TIME_WANTED) << wait << "\n" << all;
    }
}

TEST(ObservedGame, TheSessionCanEndAtTheFirstGameScreen) {
    PtyTerminal t(80, 24);
    t.start_program(NUMBLITZ_OBSERVED_BINARY, {"--no-sound"},
                    {{"NUMBLITZ_END_AT_FIRST_SCREEN", "1"}});
    EXPECT_EQ(t.wait_exit(std::chrono::seconds(10)), 0) << t.screen_text();
    EXPECT_FALSE(t.alternate_screen());
    EXPECT_EQ(t.mouse_mode(), 0);
    EXPECT_TRUE(t.cursor_visible());
}

}  // namespace
}  // namespace nb::test
