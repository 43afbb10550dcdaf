// numblitz.exe in its Win32 window under wine64 on an Xvfb display of its own, played with real
// X pointer and key events and read off the window's pixels; then the installer: a silent
// install into a wine prefix of its own, a start of the installed program from its Start-menu
// entry, and a silent uninstall that leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_measure.hpp"
#include "window_game.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string PROGRAMS = NUMBLITZ_WINDOWS_BUILD;
const std::string WINE64 = NUMBLITZ_WINE64;

// Wine as every test here runs it: no debug channels, no offer to install wine's .NET or HTML
// engines, and no Linux menu entries made for a Start-menu entry.
std::map<std::string, std::optional<std::string>> wine_environment(const std::string& prefix) {
    return {{"WINEPREFIX", prefix},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"}};
}

class Win32Window : public WindowGame {
  protected:
    // numblitz.exe with `args`, once its window shows the board.
    void start_exe(std::vector<std::string> args) {
        args.insert(args.begin(), PROGRAMS + "/numblitz.exe");
        start(args, wine_environment(PROGRAMS + "/wine"));
    }

    // The player's close under a window manager (openbox): Alt+F4, which openbox turns into
    // the window's close and Windows itself would too.
    void close_window() {
        ASSERT_TRUE(display()
                        .run({"xdotool", "windowactivate", "--sync", window, "key",
                              "--clearmodifiers", "alt+F4"})
                        .ok);
    }

    // The picture's place on the screen once it has `size` (the root window's capture).
    std::optional<Geometry> picture_on_screen_once(const Geometry& expected) {
        std::optional<Geometry> seen;
        wait_for(
            [&](const Capture& c) {
                seen = picture_in(c);
                return seen == expected;
            },
            "root");
        return seen;
    }
};

TEST_F(Win32Window, AWholeGameWithClicksAndKeysEndsWithTheFarewell) {
    start_exe({"--window", "--no-sound"});
    if (HasFatalFailure()) return;
    // A miss first: a cell that does not show the target buzzes and the turn goes on.
    const int target = target_cell();
    ASSERT_NE(target, 0) << screen_text(last, 0, 6, 40);
    click_cell(target == 1 ? 2 : 1);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(wait_for([](const Capture& c) { return shown_target(c).has_value(); }));
    EXPECT_EQ(box(last, 20).find("y/n?"), std::string::npos) << "a miss asks nothing";

    play_to_the_question();
    if (HasFatalFailure()) return;
    keys({"y", "Return"});
    ASSERT_TRUE(
        wait_for([](const Capture& c) { return box(c, 20).find("y/n?") == std::string::npos; }));
    // The PC's pointer off the board: on a cell whose number's colours lose bit 3 to the same
    // colour (yellow on brown), its block hides the number, as it did on the PC.
    ASSERT_TRUE(display().run({"xdotool", "mousemove", "--window", window, "1", "1"}).ok);
    play_to_the_question();  // a second turn
    if (HasFatalFailure()) return;
    keys({"n", "Return"});

    EXPECT_EQ(program->wait_exit(), 0) << program->err();
    EXPECT_EQ(program->err(), "");
    EXPECT_NE(program->out().find(" Bye, bye ...  DATE: "), std::string::npos) << program->out();
}

// F11 makes the window a borderless one the display's size, the picture the fitting rule's
// largest within it; F11 again puts the window back where and as large as it was. --fullscreen
// starts so.
TEST_F(Win32Window, FullScreenFillsTheDisplayAndF11GivesTheWindowBack) {
    start_exe({"--window"});
    if (HasFatalFailure()) return;
    const auto before = display().geometry(window);
    ASSERT_TRUE(before);
    const auto screen = display().geometry("root");
    ASSERT_TRUE(screen);
    const Geometry whole{0, 0, screen->width, screen->height};
    const host::Rect fit = host::fit_picture(screen->width, screen->height);
    const Geometry picture{fit.x, fit.y, fit.width, fit.height};

    keys({"F11"});
    EXPECT_EQ(picture_on_screen_once(picture), picture) << "the picture in full screen";
    EXPECT_EQ(display().geometry(window), whole) << "the window fills the display";

    keys({"F11"});
    const auto back = [&] {
        for (int i = 0; i < 300 && display().geometry(window) != before; ++i) {
            std::this_thread::sleep_for(20ms);
        }
        return display().geometry(window);
    };
    EXPECT_EQ(back(), before) << "the window where it was";
    EXPECT_TRUE(wait_for([](const Capture& c) { return shown_target(c).has_value(); }))
        << "the board in the window again";
    keys({"Escape"});
    EXPECT_EQ(program->wait_exit(), 0) << program->err();
    program.reset();

    start_exe({"--fullscreen"});
    if (HasFatalFailure()) return;
    EXPECT_EQ(picture_on_screen_once(picture), picture) << "--fullscreen";
    EXPECT_EQ(display().geometry(window), whole);
    keys({"Escape"});
    EXPECT_EQ(program->wait_exit(), 0) << program->err();
}

// The player's close (Alt+F4 under openbox), at the question after typing "y" (which Escape would
// take as another turn) and during a turn: the game ends as Escape ends it, the farewell on
// standard output, exit code 0, the recording complete.
TEST_F(Win32Window, ClosingTheWindowEndsTheGameAsEscapeDoes) {
    for (const bool at_the_question : {true, false}) {
        SCOPED_TRACE(at_the_question ? "at the question" : "during a turn");
        use_display(1280, 1024, true);
        const std::string recording = temp_path("win32-closed-window.wav");
        fs::remove(recording);
        start_exe({"--window", "--no-sound", "--record-sound=" + recording});
        if (HasFatalFailure()) return;
        if (at_the_question) {
            play_to_the_question();
            if (HasFatalFailure()) return;
            keys({"y"});
        }
        close_window();
        if (HasFatalFailure()) return;

        EXPECT_EQ(program->wait_exit(), 0) << program->err();
        EXPECT_EQ(program->err(), "");
        EXPECT_NE(program->out().find(" Bye, bye ...  DATE: "), std::string::npos)
            << program->out();
        std::string error;
        const Recording r = read_wav(recording, error);
        EXPECT_EQ(error, "") << "the recording is complete";
        EXPECT_EQ(find_bursts(r.samples, r.sample_rate).empty(), !at_the_question);
        program.reset();
        fs::remove(recording);
    }
}

// numblitzw.exe started as the Start menu starts it, with no console and no standard streams:
// a failure is a message box titled as the game, which goes with Enter, and the program ends.
TEST_F(Win32Window, AFailureWithoutAConsoleShowsInAMessageBox) {
    ASSERT_TRUE(display().started()) << display().error();
    program.emplace(display(),
                    std::vector<std::string>{"start", "/wait", "/unix", PROGRAMS + "/numblitzw.exe",
                                             "--times=Z:\\no such folder\\times.csv"},
                    wine_environment(PROGRAMS + "/wine"), WINE64);
    const auto found = program->wait_for_window(60s);
    ASSERT_TRUE(found) << "no message box: " << program->err();
    window = *found;
    std::optional<Geometry> box;
    for (int i = 0; i < 500 && !(box = display().geometry(window)); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(box);
    EXPECT_LT(box->width, host::LEAST_WIDTH) << "a message box, not the game's window";
    // Enter, once the box has the keyboard (it may show before wine has given it the focus).
    for (int i = 0; i < 100 && program->wait_exit(200ms) == -1; ++i) {
        display().run({"xdotool", "windowfocus", window, "key", "Return"});
    }
    EXPECT_EQ(program->wait_exit(), 1) << "the failure's exit code, through start /wait";
}

// A command under wine in `prefix`, waited for; its exit code.
int wine_run(const XDisplay& display, const std::string& prefix,
             const std::vector<std::string>& args) {
    WindowProgram run(display, args, wine_environment(prefix), WINE64);
    return run.wait_exit(120s);
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Win32Window, TheInstallerInstallsAndTheUninstallerLeavesNothing) {
    ASSERT_TRUE(display().started()) << display().error();
    const fs::path prefix = temp_path("win32-install-prefix");
    fs::remove_all(prefix);
    ASSERT_EQ(wine_run(display(), prefix, {"wineboot", "--init"}), 0);
    const fs::path drive = prefix / "drive_c";
    const fs::path folder = drive / "Program Files" / "NUMBLITZ";
    const fs::path entry = drive / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" /
                           "Programs" / "NUMBLITZ.lnk";
    const std::string key =
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\NUMBLITZ]";
    // The registry reaches its file once wine's server for the prefix has ended.
    const auto registry = [&] {
        WindowProgram server(display(), {"-w"}, wine_environment(prefix), NUMBLITZ_WINESERVER);
        server.wait_exit(60s);
        return file_text(prefix / "system.reg");
    };

    ASSERT_EQ(wine_run(display(), prefix, {NUMBLITZ_WINDOWS_SETUP, "/S"}), 0);
    for (const char* file :
         {"numblitz.exe", "numblitzw.exe", "uninstall.exe", "LICENSE.txt", "GPL-2.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    }
    EXPECT_TRUE(fs::is_regular_file(entry)) << "the Start-menu entry";
    const std::string installed = registry();
    EXPECT_NE(installed.find(key), std::string::npos) << "the uninstaller registered";
    EXPECT_NE(
        installed.find(
            "\"UninstallString\"=\"\\\"C:\\\\Program Files\\\\NUMBLITZ\\\\uninstall.exe\\\"\""),
        std::string::npos);

    // The Start-menu entry starts the window (start.exe hands the entry to the shell, which
    // starts the program and returns); Escape ends the game and the window goes.
    ASSERT_EQ(wine_run(display(), prefix,
                       {"start",
                        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
                        "NUMBLITZ.lnk"}),
              0);
    const auto numblitz_window = [&]() -> std::optional<std::string> {
        const CommandResult r = display().run({"xdotool", "search", "--name", "^NUMBLITZ$"});
        if (!r.ok || r.out.empty()) return std::nullopt;
        return r.out.substr(0, r.out.find('\n'));
    };
    for (int i = 0; i < 3000 && !numblitz_window(); ++i) std::this_thread::sleep_for(20ms);
    const auto found = numblitz_window();
    ASSERT_TRUE(found) << "no window from the Start-menu entry";
    window = *found;
    ASSERT_TRUE(wait_for([](const Capture& c) { return shown_target(c).has_value(); }))
        << "no board in the installed program's window";
    keys({"Escape"});
    for (int i = 0; i < 1500 && numblitz_window(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(numblitz_window()) << "the game ended";

    ASSERT_EQ(wine_run(display(), prefix, {"C:\\Program Files\\NUMBLITZ\\uninstall.exe", "/S"}), 0);
    const std::string uninstalled = registry();  // also waits for the uninstaller's own copy
    EXPECT_FALSE(fs::exists(folder)) << "the program's folder is gone";
    EXPECT_FALSE(fs::exists(entry)) << "the Start-menu entry is gone";
    EXPECT_EQ(uninstalled.find(key), std::string::npos) << "the uninstaller's key is gone";
    EXPECT_EQ(uninstalled.find("NUMBLITZ"), std::string::npos);
    EXPECT_EQ(file_text(prefix / "user.reg").find("NUMBLITZ"), std::string::npos);
    fs::remove_all(prefix);
}

}  // namespace
}  // namespace nb::test
