// The game with sound on a machine where no sound device opens (forced so on one with a
// device too): nothing of the sound libraries reaches the terminal, before, during or after the
// game, and only with --sound does the missing device get its one line, after the farewell. With
// a device that opens, it opens while the first turn shows, and plays from the first miss on. A
// sound server that never answers holds up neither the end nor a signal.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/hung_sound_server.hpp"
#include "audio/sound_measure.hpp"
#include "game_picture.hpp"
#include "pty_terminal.hpp"

namespace nb::test {
namespace {

using std::chrono::milliseconds;

// No device for SDL to open: SDL's ALSA driver alone (the one whose library writes to standard
// error), on a card that is not there, and no sound server in reach should ALSA's default go
// through one.
const std::map<std::string, std::string> NO_DEVICE = {
    {"LANG", "C.UTF-8"},
    {"SDL_AUDIODRIVER", "alsa"},
    {"ALSA_CARD", "numblitz-no-such-card"},
    {"PULSE_SERVER", "unix:/nonexistent"},
    {"PIPEWIRE_REMOTE", "/nonexistent"},
};

// A game on an 80 x 24 terminal; every byte the program writes is kept (standard output and
// standard error alike: both are the terminal).
struct SoundGame {
    PtyTerminal t{80, 24};
    std::string bytes;

    bool wait(const std::function<bool()>& done, milliseconds timeout = std::chrono::seconds(20)) {
        return t.wait_recording(done, bytes, timeout);
    }
    bool start(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = NO_DEVICE) {
        t.print("$ numblitz\r\n");
        t.start(args, env);
        return wait([&] { return t.exited() || target_cell() != 0; }) && !t.exited();
    }
    // The cell that shows the target, once the whole turn shows; 0 before.
    int target_cell() const {
        const auto want = shown_target(t);
        if (!want) return 0;
        for (int cell = 1; cell <= 16; ++cell) {
            if (number_in(t, cell) == want) return cell;
        }
        return 0;
    }
    void click_cell(int cell) { t.click((cell_left(cell) + 1) * 2 + 1, cell_top(cell) + 1); }
    std::string box(int row) const { return pc_text(t, 30, row - 1, 9); }
    bool asking() const { return box(20).find("y/n?") != std::string::npos; }

    // A miss (the buzz: the speaker's first sound), a hit (the tune) and the next turn.
    void play_a_turn() {
        const int target = target_cell();
        ASSERT_NE(target, 0) << t.screen_text();
        click_cell(target == 1 ? 2 : 1);
        // The hit comes after the buzz: a click while the game is busy is over before it looks.
        wait([] { return false; }, milliseconds(300));
        click_cell(target);
        ASSERT_TRUE(wait([&] { return asking(); })) << t.screen_text();
        t.send("y\r");
        ASSERT_TRUE(wait([&] { return !asking() && target_cell() != 0; })) << t.screen_text();
    }
    // That turn, then Escape and the end.
    void play() {
        ASSERT_NO_FATAL_FAILURE(play_a_turn());
        t.send("\x1b");
        ASSERT_TRUE(wait([&] { return t.exited(); })) << t.screen_text();
    }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The lines of text in terminal output: escape sequences and carriage returns left out.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i++];
        if (c == '\x1b') {
            if (i < bytes.size() && bytes[i] == '[') {
                // A control sequence runs to its final byte.
                for (++i; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E); ++i) {
                }
                ++i;
            } else if (i < bytes.size() && (bytes[i] == '(' || bytes[i] == ')')) {
                i += 2;  // a character set chosen
            } else {
                ++i;
            }
        } else if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    return lines;
}

constexpr const char* FAREWELL = " Bye, bye ...  DATE: ";
constexpr const char* NO_SOUND = "numblitz: no sound: ";

// Sound on by default, or asked for: either way the game plays silently, and nothing but its
// own output and the farewell reaches the terminal; only the sound asked for says, in one line
// after the farewell, that there was none, and the exit code says it too. The line gives SDL's
// reason, its control characters escaped.
TEST(SoundStart, WithoutADeviceTheGamePlaysSilentlyAndOnlyAskedForSoundSaysSo) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* audio_driver;  // for SDL_AUDIODRIVER
        const char* says;          // the line after the farewell, or its start; none if null
        int exit_code;
    };
    for (const Case& c : {
             Case{"sound on by default", {}, "alsa", nullptr, 0},
             Case{"--sound", {"--sound"}, "alsa", NO_SOUND, 1},
             Case{"--no-sound, then --sound", {"--no-sound", "--sound"}, "alsa", NO_SOUND, 1},
             Case{"a reason with a control sequence",
                  {"--sound"},
                  "numblitz\x1b[31m",
                  "numblitz: no sound: Audio target 'numblitz\\x1B[31m' not available",
                  1},
         }) {
        SCOPED_TRACE(c.name);
        SoundGame g;
        std::map<std::string, std::string> env = NO_DEVICE;
        env["SDL_AUDIODRIVER"] = c.audio_driver;
        ASSERT_TRUE(g.start(c.args, env)) << g.t.screen_text();
        ASSERT_NO_FATAL_FAILURE(g.play());
        EXPECT_EQ(g.t.wait_exit(), c.exit_code) << g.t.screen_text();
        const bool says_no_sound = c.says != nullptr;

        // What follows the farewell's row: nothing, or the one line.
        const auto farewell = g.bytes.rfind(FAREWELL);
        ASSERT_NE(farewell, std::string::npos) << g.t.screen_text();
        const std::vector<std::string> after = lines_of(g.bytes.substr(farewell));
        ASSERT_EQ(after.size(), says_no_sound ? 3U : 2U) << g.bytes.substr(farewell);
        if (says_no_sound) {
            EXPECT_EQ(after[1].rfind(c.says, 0), 0U) << after[1];
        }
        EXPECT_EQ(after.back(), "");
        EXPECT_EQ(count(g.bytes, "numblitz:"), says_no_sound ? 1U : 0U) << g.bytes;
        // The sound library is named nowhere else (the line gives its reason), before, during
        // or after the game; the line itself holds no control sequence.
        const auto line = g.bytes.find(NO_SOUND);
        EXPECT_EQ(g.bytes.substr(0, line).find("ALSA"), std::string::npos) << g.bytes;
        if (line != std::string::npos) {
            EXPECT_EQ(g.bytes.find('\x1b', line), std::string::npos) << g.bytes.substr(line);
        }
        // And on the screen the farewell's row is followed by the line or by nothing.
        int farewell_row = -1;
        for (int row = 0; row < g.t.rows(); ++row) {
            if (g.t.row_text(row).rfind(FAREWELL, 0) == 0) farewell_row = row;
        }
        ASSERT_GE(farewell_row, 0) << g.t.screen_text();
        const std::string next_row = g.t.row_text(farewell_row + 1);
        if (says_no_sound) {
            EXPECT_EQ(next_row.rfind(c.says, 0), 0U) << g.t.screen_text();
        } else {
            EXPECT_EQ(next_row, "") << g.t.screen_text();
        }
    }
}

// SDL's disk driver stands for a device that opens: it creates its file when SDL opens it. The
// device opens while the player looks at the first turn, before any click, and the game's
// sounds from the first miss on reach it whole.
TEST(SoundStart, TheDeviceOpensWhileTheFirstTurnShowsAndPlaysFromTheFirstMiss) {
    const std::string device_file = temp_path("e2e-device.raw");
    std::remove(device_file.c_str());
    SoundGame g;
    ASSERT_TRUE(g.start(
        {"--sound"},
        {{"LANG", "C.UTF-8"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", device_file}}))
        << g.t.screen_text();
    EXPECT_TRUE(
        g.wait([&] { return std::filesystem::exists(device_file); }, std::chrono::seconds(5)));
    // The device is ready a moment after its file is there.
    g.wait([] { return false; }, milliseconds(200));
    ASSERT_NO_FATAL_FAILURE(g.play_a_turn());
    g.t.send("\x1b");
    EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
    EXPECT_EQ(g.bytes.find("numblitz:"), std::string::npos) << g.bytes;

    const auto samples = read_raw(device_file);
    std::remove(device_file.c_str());
    const std::uint32_t rate = 48000;  // as the device asks for; the disk driver takes it
    const auto bursts = find_bursts(samples, rate);
    ASSERT_EQ(bursts.size(), MISS_BUZZ.size() + HIT_TUNE.size());
    {
        SCOPED_TRACE("miss buzz");
        expect_notes(bursts, 0, MISS_BUZZ, rate);
    }
    {
        SCOPED_TRACE("hit tune");
        expect_notes(bursts, MISS_BUZZ.size(), HIT_TUNE, rate);
    }
}

// A terminal without mouse reports is a PC without a mouse driver: the program stops at once
// with its exit code 0. It plays nothing, so no device is tried (SDL's disk driver would create
// its file), and --sound finds none missing: no line, no exit code 1.
TEST(SoundStart, TheStopWithoutAMouseOpensNoDevice) {
    const std::string device_file = temp_path("e2e-no-mouse.raw");
    std::remove(device_file.c_str());
    std::map<std::string, std::string> disk = {{"LANG", "C.UTF-8"},
                                               {"TERM", "vt100"},
                                               {"SDL_AUDIODRIVER", "disk"},
                                               {"SDL_DISKAUDIOFILE", device_file}};
    std::map<std::string, std::string> none = NO_DEVICE;
    none["TERM"] = "vt100";
    for (const auto& env : {disk, none}) {
        SCOPED_TRACE(env.at("SDL_AUDIODRIVER"));
        SoundGame g;
        g.t.start({"--sound"}, env);
        ASSERT_TRUE(g.wait([&] { return g.t.exited(); })) << g.t.screen_text();
        EXPECT_EQ(g.t.wait_exit(), 0) << g.bytes;
        EXPECT_NE(g.bytes.find("hardware/driver not installed"), std::string::npos) << g.bytes;
        EXPECT_EQ(g.bytes.find(NO_SOUND), std::string::npos) << g.bytes;
    }
    EXPECT_FALSE(std::filesystem::exists(device_file));
    std::remove(device_file.c_str());
}

// A signal while the device is still being tried ends the game at once, without waiting for the
// opener (the terminal handed back, nothing of the sound libraries shown).
TEST(SoundStart, ASignalWhileTheDeviceOpensEndsTheGame) {
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        SoundGame g;
        ASSERT_TRUE(g.start({"--sound"})) << g.t.screen_text();
        g.t.signal(number);
        ASSERT_TRUE(g.wait([&] { return g.t.exited(); }, std::chrono::seconds(5)));
        EXPECT_EQ(g.t.wait_exit(), 128 + number);
        EXPECT_FALSE(g.t.alternate_screen());
        EXPECT_TRUE(g.t.cursor_visible());
        const auto line = g.bytes.find(NO_SOUND);
        EXPECT_EQ(g.bytes.substr(0, line).find("ALSA"), std::string::npos) << g.bytes;
    }
}

// A sound server that takes the connection and never answers (a hung sound daemon, a stale
// PULSE_SERVER): the device's opener is still inside the sound library when the game ends. The
// game plays silently and the process ends within a second of Escape or of SIGTERM all the same,
// with its exit code, the terminal handed back and the recording complete (even when SIGTERM
// comes while the end still waits for the device); with --sound the one line after the farewell
// says the device was still opening.
TEST(SoundStart, ASoundServerThatNeverAnswersHoldsUpNeitherTheEndNorASignal) {
    HungSoundServer server(temp_path("hung.sock"));
    ASSERT_TRUE(server.started());
    const std::string recording = temp_path("hung-server.wav");
    enum class End { escape, signal, signal_after_escape };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        End end;
        int exit_code;
        bool says_no_sound;
    };
    for (const Case& c : {
             Case{"Escape, sound by default", {}, End::escape, 0, false},
             Case{"Escape, --sound", {"--sound"}, End::escape, 1, true},
             Case{"SIGTERM", {}, End::signal, 128 + SIGTERM, false},
             Case{"SIGTERM, --sound", {"--sound"}, End::signal, 128 + SIGTERM, true},
             Case{"Escape, then SIGTERM", {}, End::signal_after_escape, 128 + SIGTERM, false},
         }) {
        SCOPED_TRACE(c.name);
        const int asked_before = server.connections();
        std::vector<std::string> args = c.args;
        args.push_back("--record-sound=" + recording);
        SoundGame g;
        ASSERT_TRUE(g.start(args, {{"LANG", "C.UTF-8"},
                                   {"SDL_AUDIODRIVER", "pulseaudio"},
                                   {"PULSE_SERVER", server.address()}}))
            << g.t.screen_text();
        // The device's opener has come to the server, where it stays.
        ASSERT_TRUE(
            g.wait([&] { return server.connections() > asked_before; }, std::chrono::seconds(5)))
            << "the sound library never came to the server";
        // A miss: sound while the device is still opening, in the recording all the same.
        const int target = g.target_cell();
        g.click_cell(target == 1 ? 2 : 1);
        g.wait([] { return false; }, milliseconds(300));
        if (c.end != End::signal) g.t.send("\x1b");
        if (c.end == End::signal_after_escape) {
            // Once the terminal has its modes back, the end is on to the sound.
            ASSERT_TRUE(g.wait([&] { return (g.t.modes().c_lflag & ICANON) != 0; }));
            g.wait([] { return false; }, milliseconds(50));
        }
        if (c.end != End::escape) g.t.signal(SIGTERM);
        EXPECT_TRUE(g.wait([&] { return g.t.exited(); }, std::chrono::seconds(1)))
            << "still running a second after the end";
        // What came after the game's last screen.
        const std::string end = g.bytes.substr(g.bytes.rfind("\x1b[?1049l") + 1);
        EXPECT_EQ(g.t.wait_exit(), c.exit_code) << end;
        EXPECT_FALSE(g.t.alternate_screen());
        const std::string no_sound = std::string(NO_SOUND) + "the sound device was still opening";
        EXPECT_EQ(count(end, no_sound), c.says_no_sound ? 1U : 0U) << end;
        EXPECT_EQ(count(g.bytes, "numblitz:"), c.says_no_sound ? 1U : 0U) << end;
        std::string error;
        const Recording r = read_wav(recording, error);
        EXPECT_EQ(error, "") << "the recording is complete";
        EXPECT_EQ(find_bursts(r.samples, r.sample_rate).size(), MISS_BUZZ.size());
        std::remove(recording.c_str());
    }
}

}  // namespace
}  // namespace nb::test
