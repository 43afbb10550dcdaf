// The benchmarks' build of the game (numblitz_observed: the game with the session's observer of
// bench/timing_trace.hpp): the timing trace agrees with the best time the game shows, and the
// session can end at the first game screen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game_picture.hpp"
#include "pty_terminal.hpp"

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
    const int length_cs = (press_cs - start_cs + 8'640'000) % 8'640'000;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d.%02d", length_cs / 100, length_cs % 100);
    EXPECT_EQ(best.substr(0, best.find(' ')), expected) << all.str();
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
