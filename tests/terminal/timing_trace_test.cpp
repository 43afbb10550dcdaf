// The benchmarks' timing trace and knobs (bench/timing_trace.hpp) as the session's observer,
// watching games on the script host.
#include "timing_trace.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "windows/window_table.hpp"

namespace nb::bench {
namespace {

using host::ScriptHost;

struct TraceFile {
    std::string path;
    TraceFile() {
        char name[] = "/tmp/numblitz-trace-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~TraceFile() { unlink(path.c_str()); }
    std::string text() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// One line of the trace: its kind, the monotonic time it names first, the time of day in
// hundredths (-1 where it has none) and what follows.
struct TraceLine {
    std::string kind;
    std::uint64_t us = 0;
    int day_cs = -1;
    std::string rest;
};

int hundredths_of_day(const std::string& text) {
    unsigned h = 0, m = 0, s = 0, cs = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%u.%u", &h, &m, &s, &cs) != 4) return -1;
    return static_cast<int>(((h * 60 + m) * 60 + s) * 100 + cs);
}

std::vector<TraceLine> lines_of(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        TraceLine l;
        fields >> l.kind >> l.us;
        if (l.kind != "shown") {
            std::string clock;
            fields >> clock;
            l.day_cs = hundredths_of_day(clock);
        }
        fields >> std::ws;
        std::getline(fields, l.rest);
        lines.push_back(l);
    }
    return lines;
}

// The time text the game shows for a number of hundredths.
std::string time_text(int cs) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", cs / 100, cs % 100);
    return text;
}

// A game on the script host watched by a trace with the given knobs, the clock from
// 10:00:00.00.
class TracedGame : public ::testing::Test {
  public:
    BenchKnobs knobs(BenchKnobs::PollWait wait = BenchKnobs::PollWait::as_played) const {
        BenchKnobs k;
        k.trace_path = file.path;
        k.poll_wait = wait;
        return k;
    }
    static void click_target(ScriptHost& s) {
        const auto [c, r] = test::cell_showing(s.pc().video(), test::shown_target(s.pc().video()));
        s.click_at(c, r);
    }

    TraceFile file;
};

TEST_F(TracedGame, NamesTheTurnStartThePressAndEachTimeTheBoxShowed) {
    TimingTrace trace(knobs());
    ASSERT_TRUE(trace.on());
    ScriptHost h(&trace);
    h.set_time_of_day(10, 0, 0, 0);
    h.at_ms(505.5, click_target);  // while a key check waits
    h.at_ms(4000, [](ScriptHost& s) { s.type("n\r"); });
    std::string best;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason why) {
        if (why == pc::SyncReason::key_wait && best.empty()) {
            best = test::window_line(s.pc().video(), WIN_BEST, 1);
        }
    };
    EXPECT_EQ(h.run(), 0);

    const std::string text = file.text();
    const std::vector<TraceLine> lines = lines_of(text);
    int start_cs = -1;
    const TraceLine* press = nullptr;
    std::vector<const TraceLine*> boxes;
    for (const TraceLine& l : lines) {
        if (l.kind == "flush" && press == nullptr) start_cs = l.day_cs;
        if (l.kind == "box" && press == nullptr) boxes.push_back(&l);
        if (l.kind == "press" && press == nullptr) press = &l;
    }
    ASSERT_GE(start_cs, 0) << text;
    ASSERT_NE(press, nullptr) << text;
    // The reading after the press stands for the press's own time, when the script made it.
    EXPECT_EQ(press->us, 505'500U) << text;
    EXPECT_EQ(press->rest, "505500") << text;
    EXPECT_EQ(time_text(press->day_cs - start_cs), best) << text;
    // The box: every change, from the reading it was written from.
    ASSERT_FALSE(boxes.empty()) << text;
    for (const TraceLine* b : boxes) {
        EXPECT_EQ(b->rest, time_text(b->day_cs - start_cs)) << text;
    }
}

// A turn left waiting for 1 s from a start time, each poll taking poll_step_us of the script's
// clock; how many waits the session makes for each change of the time box, by the rule of play
// and by waking at every hundredth.
struct WakeCase {
    const char* name;
    int hour, minute, second, hundredths;
    std::uint64_t poll_step_us;
    double waits_per_box;            // as played
    double waits_per_box_hundredth;  // waking at every hundredth
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class BoxHundredths : public TracedGame, public ::testing::WithParamInterface<WakeCase> {
  public:
    struct Turn {
        std::vector<std::string> boxes;  // "HUNDREDTH TEXT", as shown
        int waits = 0;                   // waits of the turn's key checks for input
    };
    Turn waiting_turn(BenchKnobs::PollWait wait) {
        const WakeCase& c = GetParam();
        TimingTrace trace(knobs(wait));
        ScriptHost h(&trace);
        h.set_time_of_day(c.hour, c.minute, c.second, c.hundredths);
        h.poll_step_us = c.poll_step_us;
        h.at_ms(1000.3, [](ScriptHost& s) { s.type("\x1b"); });
        EXPECT_EQ(h.run(), 0);
        Turn turn;
        for (const TraceLine& l : lines_of(file.text())) {
            if (l.kind == "box") turn.boxes.push_back(std::to_string(l.day_cs) + " " + l.rest);
            if (l.kind == "wait" && l.rest != "0") ++turn.waits;
        }
        return turn;
    }
};

TEST_P(BoxHundredths, AreTheSameAsWhenTheSessionWokeAtEveryHundredth) {
    const Turn played = waiting_turn(BenchKnobs::PollWait::as_played);
    const Turn hundredth = waiting_turn(BenchKnobs::PollWait::every_hundredth);
    EXPECT_EQ(played.boxes, hundredth.boxes);
    ASSERT_GE(played.boxes.size(), 40U);
    const auto boxes = static_cast<double>(played.boxes.size());
    EXPECT_NEAR(played.waits / boxes, GetParam().waits_per_box, 0.05);
    EXPECT_NEAR(hundredth.waits / boxes, GetParam().waits_per_box_hundredth, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Session, BoxHundredths,
    ::testing::Values(WakeCase{"passes_of_two_ms", 10, 0, 0, 0, 1000, 1, 2},
                      WakeCase{"passes_that_cost_nothing", 10, 0, 0, 0, 0, 1, 2},
                      WakeCase{"across_midnight", 23, 59, 59, 50, 1000, 1, 2},
                      // A pass of 8 ms: its key check still in the hundredth it read.
                      WakeCase{"passes_of_eight_ms", 10, 0, 0, 3, 4000, 1, 2},
                      // A pass of 10 ms: its key check as the next hundredth begins.
                      WakeCase{"passes_of_ten_ms", 10, 0, 0, 0, 5000, 1, 1},
                      // A pass longer than a hundredth: the box is behind at every pass.
                      WakeCase{"passes_of_twelve_ms", 10, 0, 0, 0, 6000, 1, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TracedGame, IsOffWithoutAFileAndWhenTheFileCannotBeOpened) {
    for (const char* path : {"", "/nonexistent-directory/trace"}) {
        BenchKnobs k;
        k.trace_path = path;
        TimingTrace trace(k);
        EXPECT_FALSE(trace.on()) << path;
        ScriptHost h(&trace);
        h.at_ms(300, [](ScriptHost& s) { s.type("\x1b"); });
        EXPECT_EQ(h.run(), 0) << path;
    }
}

TEST_F(TracedGame, CanEndTheSessionAtTheFirstGameScreen) {
    BenchKnobs k = knobs();
    k.end_at_first_screen = true;
    TimingTrace trace(k);
    ScriptHost h(&trace);
    EXPECT_EQ(h.run(), 0);
    // The whole board was there, and no pass went past the first mouse read.
    EXPECT_EQ(h.pc().video().columns(), 40);
    EXPECT_GE(test::shown_target(h.pc().video()), 0);
    EXPECT_EQ(h.polls(), 1U);
    const std::vector<TraceLine> lines = lines_of(file.text());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TraceLine& l) {
        return l.kind == "shown";
    })) << file.text();
}

TEST(BenchKnobs, AreOffUnlessTheEnvironmentSetsThem) {
    unsetenv("NUMBLITZ_TIMING_TRACE");
    unsetenv("NUMBLITZ_POLL_WAIT");
    unsetenv("NUMBLITZ_END_AT_FIRST_SCREEN");
    const BenchKnobs plain = bench_knobs_from_environment();
    EXPECT_EQ(plain.trace_path, "");
    EXPECT_EQ(plain.poll_wait, BenchKnobs::PollWait::as_played);
    EXPECT_FALSE(plain.end_at_first_screen);

    setenv("NUMBLITZ_TIMING_TRACE", "/tmp/t", 1);
    setenv("NUMBLITZ_POLL_WAIT", "off", 1);
    setenv("NUMBLITZ_END_AT_FIRST_SCREEN", "1", 1);
    const BenchKnobs set = bench_knobs_from_environment();
    setenv("NUMBLITZ_POLL_WAIT", "hundredth", 1);
    const BenchKnobs hundredth = bench_knobs_from_environment();
    unsetenv("NUMBLITZ_TIMING_TRACE");
    unsetenv("NUMBLITZ_POLL_WAIT");
    unsetenv("NUMBLITZ_END_AT_FIRST_SCREEN");
    EXPECT_EQ(set.trace_path, "/tmp/t");
    EXPECT_EQ(set.poll_wait, BenchKnobs::PollWait::off);
    EXPECT_TRUE(set.end_at_first_screen);
    EXPECT_EQ(hundredth.poll_wait, BenchKnobs::PollWait::every_hundredth);
}

}  // namespace
}  // namespace nb::bench
