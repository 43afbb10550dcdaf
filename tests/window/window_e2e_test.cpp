// The binary in a window on an Xvfb display of its own: the game read off the window's pixels,
// played with real X pointer and key events; the reports and the farewell on standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_measure.hpp"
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
        const host::Rect place = host::place_picture(last.width, last.height);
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

TEST_F(WindowGame, SignalsEndTheGameAsInTheTerminal) {
    // SIGINT and SIGQUIT are the PC's break key: the program stops at once, its last screen
    // printed. Every other signal that would end the process ends the session in order: exit
    // code 128 + the signal, nothing printed, the recording complete.
    struct Case {
        const char* name;
        int signal;
        int exit_code;
    };
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, 255},
        {"SIGQUIT", SIGQUIT, 255},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
        {"SIGPIPE", SIGPIPE, 128 + SIGPIPE},
        {"SIGRTMIN", SIGRTMIN, 128 + SIGRTMIN},
    };
    const std::string recording = temp_path("signal.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({"--window", "--record-sound=" + recording});
        if (HasFatalFailure()) return;
        program->signal(c.signal);
        EXPECT_EQ(program->wait_exit(), c.exit_code) << program->err();
        EXPECT_FALSE(program->killed()) << "the signal itself ended the process";
        if (c.exit_code == 255) {
            EXPECT_NE(program->out().find("Target:"), std::string::npos) << program->out();
        } else {
            EXPECT_EQ(program->out(), "");
        }
        std::string error;
        read_wav(recording, error);
        EXPECT_EQ(error, "") << "the recording is complete";
        std::remove(recording.c_str());
        program.reset();
    }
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
