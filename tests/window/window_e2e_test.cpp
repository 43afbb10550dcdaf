// The binary in a window on an Xvfb display of its own: the game read off the window's pixels,
// played with real X pointer and key events; the reports and the farewell on standard output.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/hung_sound_server.hpp"
#include "audio/sound_measure.hpp"
#include "support/farewell.hpp"
#include "window_game.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* BANNER =
    "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98";

TEST_F(WindowGame, AWholeGameEndsWithTheFarewellOnStandardOutput) {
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
        const auto farewell = out.find("\n\n Bye, bye ...  DATE: ");
        ASSERT_NE(farewell, std::string::npos) << out;
        const std::string line =
            out.substr(farewell + 2, out.find('\n', farewell + 2) - farewell - 2);
        EXPECT_EQ(farewell_fault(line), "") << out;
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
    start({"--window", "--times", path});  // the value as the next word, as getopt takes it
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
        EXPECT_EQ(iso_moment_fault(lines[i + 1].substr(0, 19)), "") << lines[i + 1];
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

// A sound server that takes the connection and never answers (a hung sound daemon): the
// device's opener is still inside the sound library when the game ends. The window goes, and
// the process with it, within a second of Escape or of SIGTERM; --sound's line says why there
// was no sound.
TEST_F(WindowGame, ASoundServerThatNeverAnswersHoldsUpNeitherTheEndNorASignal) {
    HungSoundServer server(temp_path("window-hung.sock"));
    ASSERT_TRUE(server.started());
    for (const int signal : {0, SIGTERM}) {
        SCOPED_TRACE(signal == 0 ? "Escape" : "SIGTERM");
        const int asked_before = server.connections();
        start({"--window", "--sound"},
              {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", server.address()}});
        if (HasFatalFailure()) return;
        const auto give_up = std::chrono::steady_clock::now() + 5s;
        while (server.connections() == asked_before && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(10ms);
        ASSERT_GT(server.connections(), asked_before) << "the sound library never came to it";
        if (signal == 0) {
            keys({"Escape"});
        } else {
            program->signal(signal);
        }
        EXPECT_EQ(program->wait_exit(1s), signal == 0 ? 1 : 128 + signal)
            << "still running a second after the end";
        EXPECT_FALSE(display().run({"xdotool", "search", "--name", "^NUMBLITZ$"}).ok);
        EXPECT_EQ(program->err(),
                  "numblitz: no sound: the sound device was still opening at the end\n");
        program.reset();
    }
}

TEST_F(WindowGame, ReportsArePlainTextAndOpenNoWindow) {
    ASSERT_TRUE(display().started()) << display().error();
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"--window", "/?"}, "Usage: NUMBLITZ [?|/?|/h]\n"},
        {{"--window", "--help"}, "is all there is to this game.\n\nKeys:\n"},
        {{"--window", "/x"}, "\nInvalid switch /x\n"},
        {{"--window", "--free-memory=100"}, "\nOUT OF MEMORY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        WindowProgram p(display(), c.args);
        EXPECT_EQ(p.wait_exit(), 0);
        EXPECT_EQ(p.out().rfind(std::string(BANNER) + "\n", 0), 0u) << p.out();
        EXPECT_NE(p.out().find(c.shown), std::string::npos) << p.out();
        EXPECT_FALSE(display().run({"xdotool", "search", "--name", "^NUMBLITZ$"}).ok);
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
