// The window's display, gone or never there: the X server going away during a game ends it as
// a hang-up does, with the recording completed; a display that cannot be reached is the
// program's one line, whatever the display's libraries would have said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound_measure.hpp"
#include "window_game.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

TEST_F(WindowGame, TheXServerGoingAwayEndsTheGameAsAHangUp) {
    const std::string recording = temp_path("lost-display.wav");
    std::remove(recording.c_str());
    start({"--window", "--record-sound=" + recording});
    if (HasFatalFailure()) return;
    play_to_the_question();  // the hit tune is in the recording
    if (HasFatalFailure()) return;
    const std::string name = display().name();
    display().kill_server();

    EXPECT_EQ(program->wait_exit(), 129) << program->err();
    EXPECT_FALSE(program->killed());
    EXPECT_EQ(program->err(), "numblitz: the display went away (DISPLAY=" + name + ")\n");
    EXPECT_EQ(program->out(), "");
    std::string error;
    const Recording r = read_wav(recording, error);
    EXPECT_EQ(error, "") << "the recording is complete";
    EXPECT_FALSE(find_bursts(r.samples, r.sample_rate).empty()) << "the hit tune is recorded";
    program.reset();
    std::remove(recording.c_str());
}

// How a game in the window ends, and what it leaves.
struct WindowEnd {
    const char* name;
    // Given the display, the program and its window.
    std::function<void(XDisplay&, WindowProgram&, const std::string&)> end;
    int exit_code;
    std::string err_begins;  // and a line of its own, if anything
    bool farewell;
};

void PrintTo(const WindowEnd& e, std::ostream* os) {
    *os << e.name;
}

class WindowEnds : public WindowGame, public ::testing::WithParamInterface<WindowEnd> {};

// Whether at the question (the hit tune recorded) or during a turn, the end leaves its exit
// code, at most one line of the program's, the farewell where it belongs, and a recording
// whose header is true to what it holds.
TEST_P(WindowEnds, LeaveTheirExitCodeAndTheRecordingWhole) {
    const WindowEnd& e = GetParam();
    for (const bool at_the_question : {true, false}) {
        SCOPED_TRACE(at_the_question ? "at the question" : "during a turn");
        use_display(1280, 1024, false);
        const std::string recording = temp_path("ended-window.wav");
        std::remove(recording.c_str());
        start({"--window", "--no-sound", "--record-sound=" + recording});
        if (HasFatalFailure()) return;
        if (at_the_question) play_to_the_question();
        if (HasFatalFailure()) return;
        e.end(display(), *program, window);

        EXPECT_EQ(program->wait_exit(), e.exit_code) << program->err();
        const std::string err = program->err();
        if (e.err_begins.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.rfind(e.err_begins, 0), 0U) << err;
            EXPECT_NE(err.find(" (DISPLAY=" + display().name() + ")\n"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        }
        EXPECT_EQ(program->out().find(" Bye, bye ...  DATE: ") != std::string::npos, e.farewell)
            << program->out();
        std::string error;
        const Recording r = read_wav(recording, error);
        EXPECT_EQ(error, "") << "the header is true";
        EXPECT_EQ(find_bursts(r.samples, r.sample_rate).empty(), !at_the_question);
        program.reset();
        std::remove(recording.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowEnds,
    ::testing::Values(
        // The player's close (the window manager's close button, Alt+F4: WM_DELETE_WINDOW) ends
        // the game as Escape does.
        WindowEnd{"closed",
                  [](XDisplay& x, WindowProgram&, const std::string& w) {
                      ASSERT_TRUE(x.close_window(w));
                  },
                  0, "", true},
        // Another program destroys the window (`xdotool windowclose`): the next request on it
        // is an X protocol error, answered as the display's loss is, with the program's line
        // instead of Xlib's report.
        WindowEnd{"destroyed_from_outside",
                  [](XDisplay& x, WindowProgram&, const std::string& w) {
                      x.run({"xdotool", "windowclose", w});
                  },
                  129, "numblitz: the display reported an error, Bad", false},
        // A crash: the signal ends the process, the recording's header made true first.
        WindowEnd{"crashed",
                  [](XDisplay&, WindowProgram& p, const std::string&) { p.signal(SIGABRT); },
                  128 + SIGABRT, "", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Standard output a pipe that the test has filled and does not read, so that the farewell waits
// for room after the window has closed. A stop that comes then means what it means during the
// game, and the farewell is given up; without one, the farewell waits for as long as the reader
// takes to read.
TEST_F(WindowGame, AStopWhileTheFarewellWaitsForStandardOutputStillDecidesTheExitCode) {
    struct Case {
        const char* name;
        int signal;  // 0: none, the test reads the pipe in the end
        int exit_code;
    };
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, 255}, {"SIGTERM", SIGTERM, 128 + SIGTERM}, {"no stop", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Pipe {
            int ends[2] = {-1, -1};
            ~Pipe() {
                for (const int fd : ends) {
                    if (fd >= 0) close(fd);
                }
            }
        } out;
        ASSERT_EQ(pipe2(out.ends, O_CLOEXEC | O_NONBLOCK), 0);
        const std::string filling(4096, 'x');
        std::size_t filled = 0;
        for (ssize_t n; (n = write(out.ends[1], filling.data(), filling.size())) > 0;) {
            filled += static_cast<std::size_t>(n);
        }
        ASSERT_EQ(errno, EAGAIN);
        // The program's writes wait for room.
        ASSERT_EQ(fcntl(out.ends[1], F_SETFL, 0), 0);
        start({"--window", "--no-sound"}, {}, out.ends[1]);
        close(std::exchange(out.ends[1], -1));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(display().close_window(window));
        // The window gone, the farewell waits: the program stays in its write, or in its wait
        // for room, time after time.
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        int waiting = 0;
        while (waiting < 10 && std::chrono::steady_clock::now() < give_up) {
            const bool window_gone =
                !display().run({"xdotool", "search", "--name", "^NUMBLITZ$"}).ok;
            waiting = window_gone && program->writing_or_polling() ? waiting + 1 : 0;
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(waiting, 10) << "the farewell never waited; exit " << program->wait_exit(0ms);

        if (c.signal != 0) {
            program->signal(c.signal);
            EXPECT_EQ(program->wait_exit(5s), c.exit_code) << program->err();
            EXPECT_FALSE(program->killed()) << "the signal itself ended the process";
            EXPECT_EQ(program->err(), "");
        } else {
            std::this_thread::sleep_for(1s);
            EXPECT_EQ(program->wait_exit(0ms), -1) << "a reader that is only slow was given up";
            ASSERT_EQ(fcntl(out.ends[0], F_SETFL, 0), 0);
            std::string read_back;
            char buffer[4096];
            for (ssize_t n; (n = read(out.ends[0], buffer, sizeof buffer)) > 0;) {
                read_back.append(buffer, static_cast<std::size_t>(n));
            }
            EXPECT_EQ(program->wait_exit(), 0) << program->err();
            EXPECT_NE(read_back.find(" Bye, bye ...  DATE: ", filled), std::string::npos)
                << read_back.substr(filled);
        }
        program.reset();
    }
}

TEST(WindowOnWayland, TheCompositorGoingAwayEndsTheGameAsAHangUp) {
    const XDisplay x(1280, 1024);
    ASSERT_TRUE(x.started()) << x.error();
    WaylandCompositor wayland(x, 1200, 1000);
    ASSERT_TRUE(wayland.started()) << wayland.error();
    const std::string recording = temp_path("lost-compositor.wav");
    std::remove(recording.c_str());
    // In the sanitizer build: on Wayland the libraries below SDL (libdecor, libwayland, the EGL
    // driver behind SDL's texture, unloaded at the end and so unnamed) keep memory to the end of
    // any run, which no suppression can name. The X11 tests look for leaks.
    WindowProgram p(x, {"--window", "--record-sound=" + recording},
                    {{"DISPLAY", std::nullopt},
                     {"WAYLAND_DISPLAY", wayland.socket()},
                     {"XDG_RUNTIME_DIR", wayland.runtime_dir()},
                     {"ASAN_OPTIONS", "detect_leaks=0"}});
    // The board, read off the compositor's output.
    bool board = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!board && std::chrono::steady_clock::now() < end && p.wait_exit(0ms) == -1) {
        if (const auto screen = x.capture("root")) {
            const auto place = picture_in(*screen);
            board = place && shown_target(screen->part(*place)).has_value();
        }
        if (!board) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(board) << "exit " << p.wait_exit(0ms) << ": " << p.err();
    wayland.kill_compositor();

    EXPECT_EQ(p.wait_exit(), 129) << p.err();
    EXPECT_EQ(p.err(),
              "numblitz: the display went away (WAYLAND_DISPLAY=" + wayland.socket() + ")\n");
    EXPECT_EQ(p.out(), "");
    std::string error;
    read_wav(recording, error);
    EXPECT_EQ(error, "") << "the recording is complete";
    std::remove(recording.c_str());
}

// Exactly one line on standard error, the program's, and exit code 1.
void expect_one_line(WindowProgram& p, const std::string& says) {
    EXPECT_EQ(p.wait_exit(), 1);
    const std::string err = p.err();
    EXPECT_EQ(err.rfind("numblitz: cannot open the window: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(err.find(says), std::string::npos) << err;
}

TEST(WindowWithoutDisplay, AWaylandDisplayThatIsNotThereIsTheProgramsOneLine) {
    const std::filesystem::path runtime_dir =
        std::filesystem::temp_directory_path() / ("numblitz-runtime-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime_dir);
    const std::string in_runtime_dir = (runtime_dir / "wayland-numblitz").string();
    const struct {
        const char* name;
        std::optional<std::string> xdg_runtime_dir;
        std::string wayland_display;
        std::string says;
    } cases[] = {
        {"XDG_RUNTIME_DIR unset", std::nullopt, "wayland-numblitz", "XDG_RUNTIME_DIR is not set"},
        {"no socket in XDG_RUNTIME_DIR", runtime_dir.string(), "wayland-numblitz",
         "no Wayland socket " + in_runtime_dir},
        {"no socket at a path", runtime_dir.string(), in_runtime_dir,
         "no Wayland socket " + in_runtime_dir},
    };
    const XDisplay none{""};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowProgram p(none, {"--window"},
                        {{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", c.wayland_display},
                         {"XDG_RUNTIME_DIR", c.xdg_runtime_dir}});
        expect_one_line(p, c.says);
    }
    std::filesystem::remove_all(runtime_dir);
}

// An authority file of one cookie that an X server lets in (Xlib's format: family, address,
// display number, the scheme's name and the cookie, each but the first with its length).
void write_cookie_file(const std::string& path) {
    std::string file;
    const auto u16 = [&file](std::size_t n) {
        file += static_cast<char>(n >> 8);
        file += static_cast<char>(n & 0xFF);
    };
    const auto counted = [&](const std::string& text) {
        u16(text.size());
        file += text;
    };
    u16(0xFFFF);  // any address
    counted("");
    counted("");
    counted("MIT-MAGIC-COOKIE-1");
    counted("numblitz-cookie!");  // 16 bytes
    std::ofstream(path, std::ios::binary) << file;
}

TEST(WindowWithoutDisplay, AnXServerThatRefusesIsTheProgramsOneLineWithItsReason) {
    const std::string cookies = temp_path("cookie.auth");
    const std::string no_cookies = temp_path("no-cookies.auth");
    write_cookie_file(cookies);
    std::ofstream(no_cookies).close();
    const XDisplay refusing(640, 480, cookies);
    ASSERT_TRUE(refusing.started()) << refusing.error();
    WindowProgram p(refusing, {"--window"},
                    {{"XAUTHORITY", no_cookies}, {"WAYLAND_DISPLAY", std::nullopt}});
    expect_one_line(p, "Authorization required");
    std::remove(cookies.c_str());
    std::remove(no_cookies.c_str());
}

}  // namespace
}  // namespace nb::test
