// The binary in a window on an Xvfb display of its own: the game read off the window's pixels,
// played with real X pointer and key events; the reports and the farewell on standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_screen.hpp"
#include "x_display.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* BANNER =
    "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98";

class WindowGame : public ::testing::Test {
  protected:
    void start(const std::vector<std::string>& args) {
        ASSERT_TRUE(display.started()) << display.error();
        program.emplace(display, args);
        const auto found = program->wait_for_window(30s);
        ASSERT_TRUE(found) << "no window; exit " << program->wait_exit(0ms) << ": "
                           << program->err();
        window = *found;
        ASSERT_TRUE(wait_for([](const Capture& c) { return shown_target(c).has_value(); }))
            << "no target on the board";
    }

    // Captures the window until `ready` holds for a capture, for up to 30 s (a loaded machine).
    bool wait_for(const std::function<bool(const Capture&)>& ready) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            if (auto c = program->capture(window)) {
                last = std::move(*c);
                if (ready(last)) return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The grid cell that shows the target number, once a turn shows; 0 if none does.
    int target_cell() {
        int found = 0;
        wait_for([&](const Capture& c) {
            const auto want = shown_target(c);
            for (int cell = 1; want && cell <= 16; ++cell) {
                if (number_in(c, cell) == want) found = cell;
            }
            return found != 0;
        });
        return found;
    }

    // A left click with the X pointer in the middle of a grid cell's second interior line.
    void click_cell(int cell) {
        const host::Rect place = host::fit_picture(last.width, last.height);
        const int column = cell_left(cell) + 1;  // 0-based: the interior's second column
        const int row = cell_top(cell) + 1;      // 0-based: the interior's second line
        const int x = place.x + (column * 18 + 9) * place.width / host::PICTURE_WIDTH;
        const int y = place.y + (row * 16 + 8) * place.height / host::PICTURE_HEIGHT;
        ASSERT_TRUE(display
                        .run({"xdotool", "mousemove", "--window", window, std::to_string(x),
                              std::to_string(y), "click", "1"})
                        .ok);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> argv{"xdotool", "windowfocus", window, "key"};
        argv.insert(argv.end(), names.begin(), names.end());
        ASSERT_TRUE(display.run(argv).ok);
    }

    XDisplay display{1920, 1200};
    std::optional<WindowProgram> program;
    std::string window;
    Capture last;
};

TEST_F(WindowGame, AWholeGameEndsWithTheFarewellOnStandardOutput) {
    // (Full screen needs a window manager to take the window to the screen's size; Xvfb has
    // none, so the window tests show it in-process.)
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"--window", {"--window"}},
        {"no terminal, a display", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.args);
        if (HasFatalFailure()) return;

        const int cell = target_cell();
        ASSERT_NE(cell, 0) << screen_text(last, 0, 6, 40);
        click_cell(cell);
        ASSERT_TRUE(wait_for([](const Capture& s) {
            return box(s, 20).find("y/n?") != std::string::npos;
        })) << box(last, 20);
        EXPECT_NE(box(last, 16).find('.'), std::string::npos) << "best time: " << box(last, 16);

        keys({"y", "Return"});
        ASSERT_TRUE(wait_for(
            [](const Capture& s) { return box(s, 20).find("y/n?") == std::string::npos; }));
        const int hit = target_cell();
        click_cell(hit == 1 ? 2 : 1);  // a miss: the buzz, and the turn goes on
        keys({"Escape"});
        ASSERT_EQ(program->wait_exit(), 0) << program->err();
        const std::string out = program->out();
        EXPECT_EQ(out.rfind(std::string("\n") + BANNER + "\n", 0), 0u) << out;
        EXPECT_NE(out.find("\n\n Bye, bye ...  DATE: "), std::string::npos) << out;
        EXPECT_NE(out.find("   ELAPSED: "), std::string::npos) << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        EXPECT_EQ(program->err(), "");
        program.reset();
    }
}

// --times=FILE: a row for each hit, its time the one the best-time box showed for it.
TEST_F(WindowGame, TimesAreARowForEachHit) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("numblitz-" + std::to_string(::getpid()) + "-window-times.csv"))
                                 .string();
    std::remove(path.c_str());
    start({"--window", "--times=" + path});
    if (HasFatalFailure()) return;
    std::vector<std::string> expected_starts;
    std::vector<std::string> best_boxes;
    for (int turn = 1; turn <= 2; ++turn) {
        SCOPED_TRACE(turn);
        const int cell = target_cell();
        ASSERT_NE(cell, 0) << screen_text(last, 0, 6, 40);
        expected_starts.push_back(std::to_string(turn) + "," + std::to_string(*shown_target(last)) +
                                  ",");
        click_cell(cell);
        ASSERT_TRUE(wait_for([](const Capture& s) {
            return box(s, 20).find("y/n?") != std::string::npos;
        })) << box(last, 20);
        std::string best = box(last, 16);
        best.erase(best.find_last_not_of(' ') + 1);
        best_boxes.push_back(best);
        if (turn == 2) break;
        keys({"y", "Return"});
        ASSERT_TRUE(wait_for(
            [](const Capture& s) { return box(s, 20).find("y/n?") == std::string::npos; }));
    }
    keys({"n", "Return"});
    ASSERT_EQ(program->wait_exit(), 0) << program->err();
    EXPECT_EQ(program->err(), "");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "began,turn,target,shown_s,exact_ms,wrong_presses");
    std::string best = "";
    for (std::size_t i = 0; i < 2; ++i) {
        // began (19 characters), then turn, target, shown_s, exact_ms, wrong_presses.
        const std::string fields = lines[i + 1].substr(20);
        EXPECT_EQ(fields.rfind(expected_starts[i], 0), 0U) << lines[i + 1];
        const std::string shown =
            fields.substr(expected_starts[i].size(),
                          fields.find(',', expected_starts[i].size()) - expected_starts[i].size());
        if (best.empty() || std::stod(shown) < std::stod(best)) best = shown;
        EXPECT_EQ(best, best_boxes[i]) << lines[i + 1];
        EXPECT_TRUE(fields.ends_with(",0")) << lines[i + 1];
    }
    program.reset();
    std::remove(path.c_str());
}

TEST_F(WindowGame, SignalsEndTheGame) {
    // SIGINT is the PC's break key: the program stops at once, its last screen printed.
    start({"--window"});
    if (HasFatalFailure()) return;
    program->signal(SIGINT);
    EXPECT_EQ(program->wait_exit(), 255);
    EXPECT_NE(program->out().find("Target:"), std::string::npos) << program->out();
    program.reset();

    start({"--window"});
    if (HasFatalFailure()) return;
    program->signal(SIGTERM);
    EXPECT_EQ(program->wait_exit(), 128 + SIGTERM);
    EXPECT_EQ(program->out(), "");
}

TEST_F(WindowGame, ReportsArePlainTextAndOpenNoWindow) {
    ASSERT_TRUE(display.started()) << display.error();
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"--window", "/?"}, "Usage: NUMBLITZ [?|/?|/h]\n"},
        {{"--window", "/x"}, "\nInvalid switch /x\n"},
        {{"--window", "--free-memory=100"}, "\nOUT OF MEMORY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        WindowProgram p(display, c.args);
        EXPECT_EQ(p.wait_exit(), 0);
        EXPECT_EQ(p.out().rfind(std::string(BANNER) + "\n", 0), 0u) << p.out();
        EXPECT_NE(p.out().find(c.shown), std::string::npos) << p.out();
        EXPECT_FALSE(display.run({"xdotool", "search", "--name", "^NUMBLITZ$"}).ok);
    }
}

TEST(WindowWithoutDisplay, TheWindowIsReportedInOneLine) {
    const XDisplay none{":no-such-display"};
    WindowProgram p(none, {"--window"});
    EXPECT_EQ(p.wait_exit(), 1);
    const std::string err = p.err();
    EXPECT_EQ(err.rfind("numblitz: cannot open the window: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace
}  // namespace nb::test
