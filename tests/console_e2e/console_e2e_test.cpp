// numblitz.exe played as a player plays it: in wineconsole (wine's console window) on an Xvfb
// display of the test's own, in a wine prefix of its own, its board read from inside the console
// (console_probe), real X pointer clicks on its cells and real keys. Its sound device (waveOut)
// plays through wine into an ALSA file sink, and --record-sound writes its WAV beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_measure.hpp"
#include "hosts/console_parts/console_layout.hpp"
#include "support/farewell.hpp"
#include "support/game_screen.hpp"
#include "text/cp437.hpp"
#include "text/utf8.hpp"
#include "window/x_display.hpp"

namespace nb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string WINE = NUMBLITZ_BINARY;
const std::string WINESERVER = "/usr/lib/wine/wineserver";
const std::string WINDOWS_BUILD = NUMBLITZ_WINDOWS_BUILD;

// The drive wine maps the Linux root to.
std::string windows_path(const fs::path& path) {
    std::string p = "Z:" + path.string();
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    return p;
}

// What console_probe wrote: the window's size, the input modes, the game's exit code (after
// it), and each row's characters and attributes.
struct ConsoleDump {
    int columns = 0;
    int rows = 0;
    unsigned input_mode = 0;
    std::optional<int> exit_code;
    std::vector<std::u32string> lines;
    std::vector<std::string> attrs;  // two hex digits a cell

    std::string text() const {
        std::string all;
        for (const std::u32string& line : lines) {
            for (const char32_t c : line) host::append_utf8(all, c);
            all += '\n';
        }
        return all;
    }
};

std::u32string characters(const std::string& utf8) {
    std::u32string out;
    std::string_view rest = utf8;
    while (!rest.empty()) {
        const host::Utf8Char c = host::decode_utf8(rest);
        out += c.kind == host::Utf8Char::Kind::character ? c.ch : U'?';
        rest.remove_prefix(c.length);
    }
    return out;
}

std::optional<ConsoleDump> read_dump(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    ConsoleDump d;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "size") {
            words >> d.columns >> d.rows;
        } else if (word == "input-mode") {
            words >> std::hex >> d.input_mode;
        } else if (word == "exit") {
            int code = 0;
            words >> code;
            d.exit_code = code;
        } else {
            const std::size_t tab = line.find('\t');
            d.lines.push_back(characters(line.substr(0, tab)));
            d.attrs.push_back(tab == std::string::npos ? "" : line.substr(tab + 1));
        }
    }
    if (d.columns == 0 || static_cast<int>(d.lines.size()) != d.rows) return std::nullopt;
    return d;
}

// The PC's screen as the console shows it: the 40-column board where the layout puts it.
pc::VideoAdapter board_of(const ConsoleDump& d, host::ConsoleLayout& layout) {
    pc::VideoAdapter video;
    video.set_mode(pc::MODE_40X25_COLOUR);
    layout = host::console_layout(d.columns, d.rows, 40, 25);
    for (int row = 0; row < layout.rows_shown; ++row) {
        const std::u32string& line = d.lines[static_cast<std::size_t>(layout.origin_row + row)];
        const std::string& attrs = d.attrs[static_cast<std::size_t>(layout.origin_row + row)];
        for (int column = 0; column < 40; ++column) {
            const auto at = static_cast<std::size_t>(layout.origin_column + column);
            const char32_t ch = at < line.size() ? line[at] : U' ';
            const std::uint8_t code = host::unicode_to_cp437(ch).value_or('?');
            const auto attr = static_cast<std::uint8_t>(
                at * 2 + 2 <= attrs.size() ? std::stoi(attrs.substr(at * 2, 2), nullptr, 16) : 7);
            video.set_cell(column, row, pc::Cell{code == 0 ? std::uint8_t{' '} : code, attr});
        }
    }
    return video;
}

class ConsoleGame : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/numblitz-console-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "probe");
        // The sound device's output, as 16-bit mono at 48000 Hz, into a file.
        std::ofstream(dir / "home" / ".asoundrc")
            << "pcm.!default {\n  type plug\n  slave {\n    pcm \"sink\"\n    rate 48000\n"
               "    channels 1\n    format S16_LE\n  }\n}\n"
               "pcm.sink {\n  type file\n  slave.pcm \"null\"\n  file \""
            << (dir / "sink.raw").string() << "\"\n  format \"raw\"\n}\n";
        env = {{"WINEPREFIX", (dir / "wine").string()},
               {"WINEDEBUG", "-all"},
               {"WINEDLLOVERRIDES", "mscoree,mshtml="},
               {"HOME", (dir / "home").string()},
               {"LANG", "C.UTF-8"}};
        // The prefix made before the game starts in it.
        ASSERT_TRUE(run_command({"env", "WINEPREFIX=" + env["WINEPREFIX"], "WINEDEBUG=-all",
                                 "WINEDLLOVERRIDES=mscoree,mshtml=", "HOME=" + env["HOME"], WINE,
                                 "wineboot", "--init"})
                        .ok);
        run_command({"env", "WINEPREFIX=" + env["WINEPREFIX"], WINESERVER, "-w"});
    }
    void TearDown() override {
        run_command({"env", "WINEPREFIX=" + env["WINEPREFIX"], WINESERVER, "-k"});
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // wineconsole running the probe, which runs the game with `arguments` in the console.
    std::vector<std::string> console_commands(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv = {
            "wineconsole",
            windows_path(fs::path(WINDOWS_BUILD) / "tests/console/console_probe.exe"), "run",
            windows_path(dir / "probe"), windows_path(fs::path(WINDOWS_BUILD) / "numblitz.exe")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }
    std::map<std::string, std::optional<std::string>> program_env() const {
        return {env.begin(), env.end()};
    }
    // numblitz.exe run by wine64 alone, its standard output and error a pipe: what it wrote
    // there (line ends as Windows has them, CR LF, made LF) and its exit code.
    std::pair<std::string, int> run_plainly(const std::string& arguments) const {
        const std::string game = (fs::path(WINDOWS_BUILD) / "numblitz.exe").string();
        const CommandResult r =
            run_command({"sh", "-c",
                         "env WINEPREFIX='" + env.at("WINEPREFIX") + "' WINEDEBUG=-all HOME='" +
                             env.at("HOME") + "' " + WINE + " '" + game + "' " + arguments +
                             " 2>&1 </dev/null; echo \"exit $?\""});
        std::string out;
        for (const char c : r.out) {
            if (c != '\r') out += c;
        }
        const std::size_t last = out.rfind("exit ");
        const int code = last == std::string::npos ? -1 : std::stoi(out.substr(last + 5));
        return {out.substr(0, last == std::string::npos ? out.size() : last), code};
    }

    // After the game: the console's screen as the probe read it, once the game's exit code and
    // the console's modes were what they must be (the modes as found before the game).
    std::optional<ConsoleDump> given_back(int exit_code) const {
        const std::optional<ConsoleDump> before = read_dump(dir / "probe" / "before.txt");
        const std::optional<ConsoleDump> after = read_dump(dir / "probe" / "after.txt");
        EXPECT_TRUE(before && after) << "the probe wrote no look before or after the game";
        if (!before || !after) return std::nullopt;
        EXPECT_EQ(after->exit_code, exit_code);
        EXPECT_EQ(after->input_mode, before->input_mode);
        return after;
    }

    // The console probe's latest look at the console while the game plays.
    std::optional<ConsoleDump> board() const { return read_dump(dir / "probe" / "board.txt"); }

    // Waits until the board shows what `shows` accepts; the last look, or nullopt.
    template <typename Accept>
    std::optional<ConsoleDump> wait_for(Accept shows, std::chrono::milliseconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (const std::optional<ConsoleDump> d = board(); d && shows(*d)) return d;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    fs::path dir;
    std::map<std::string, std::string> env;
};

bool shows_text(const ConsoleDump& d, const std::string& text) {
    return d.text().find(text) != std::string::npos;
}

// The console window wine shows (conhost's, the one of a real size).
std::optional<std::string> console_window(const XDisplay& display) {
    const CommandResult r = display.run({"xdotool", "search", "--class", "conhost"});
    std::istringstream ids(r.out);
    for (std::string id; std::getline(ids, id);) {
        const std::optional<Geometry> g = display.geometry(id);
        if (g && g->width > 100) return id;
    }
    return std::nullopt;
}

TEST_F(ConsoleGame, AWholeGamePlaysWithClicksAndTheConsoleIsGivenBack) {
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.started()) << display.error();
    WindowProgram wine(display,
                       console_commands({"--record-sound=" + windows_path(dir / "rec.wav"),
                                         "--times=" + windows_path(dir / "times.csv")}),
                       program_env(), WINE);

    std::optional<ConsoleDump> d =
        wait_for([](const ConsoleDump& b) { return shows_text(b, "Target:"); }, 60s);
    ASSERT_TRUE(d) << "the board never showed; wine's output: " << wine.err();
    const std::optional<std::string> window = console_window(display);
    ASSERT_TRUE(window) << "no console window on the display";
    const std::optional<Geometry> g = display.geometry(*window);
    ASSERT_TRUE(g);
    const int cell_width = g->width / d->columns;
    const int cell_height = g->height / d->rows;
    host::ConsoleLayout layout;
    const auto click = [&](int column, int row) {
        const int x = (layout.origin_column + column) * cell_width + cell_width / 2;
        const int y = (layout.origin_row + row) * cell_height + cell_height / 2;
        display.run({"xdotool", "mousemove", "--window", *window, std::to_string(x),
                     std::to_string(y), "click", "1"});
    };
    const auto key = [&](const std::string& name) {
        display.run({"xdotool", "key", "--window", *window, name});
    };

    // Turn 1: a miss (another number's cell), then the target.
    pc::VideoAdapter video = board_of(*d, layout);
    ASSERT_TRUE(layout.fits);
    const int target = shown_target(video);
    ASSERT_GE(target, 0) << d->text();
    const auto [miss_column, miss_row] = cell_showing(video, target == 0 ? 1 : 0);
    click(miss_column, miss_row);
    std::this_thread::sleep_for(500ms);
    const auto [column, row] = cell_showing(video, target);
    click(column, row);
    d = wait_for([](const ConsoleDump& b) { return shows_text(b, "y/n?"); }, 15s);
    ASSERT_TRUE(d) << "no click reached the board: the hit's question never came";
    key("y");
    key("Return");

    // Turn 2: Escape ends the game.
    d = wait_for([](const ConsoleDump& b) { return !shows_text(b, "y/n?"); }, 15s);
    ASSERT_TRUE(d) << "the answer never reached the game";
    std::this_thread::sleep_for(500ms);
    key("Escape");
    ASSERT_NE(wine.wait_exit(30s), -1) << "the console did not close after the game";

    // The console given back: its own screen buffer with the farewell, its modes as found.
    const std::optional<ConsoleDump> after = given_back(0);
    ASSERT_TRUE(after);
    EXPECT_NE(after->text().find(FAREWELL_START), std::string::npos) << after->text();

    // The times: the hit of turn 1, with its miss.
    std::ifstream times(dir / "times.csv");
    std::string header, first, rest;
    std::getline(times, header);
    std::getline(times, first);
    EXPECT_EQ(header, "began,turn,target,shown_s,exact_ms,wrong_presses");
    EXPECT_NE(first.find(",1," + std::to_string(target) + ","), std::string::npos) << first;
    EXPECT_TRUE(first.ends_with(",1")) << first;
    EXPECT_FALSE(std::getline(times, rest));

    // The recording: the miss's buzz, then the hit's tune, to the millisecond.
    std::string error;
    const Recording rec = read_wav((dir / "rec.wav").string(), error);
    ASSERT_EQ(error, "");
    const std::vector<Burst> recorded = find_bursts(rec.samples, rec.sample_rate);
    ASSERT_EQ(recorded.size(), MISS_BUZZ.size() + HIT_TUNE.size());
    expect_notes(recorded, 0, MISS_BUZZ, rec.sample_rate);
    expect_notes(recorded, MISS_BUZZ.size(), HIT_TUNE, rec.sample_rate);

    // The sound device: the buzz and every note of the tune came out of waveOut, in order, at
    // their frequencies. Their lengths are not the device's here: wine's mixer feeds ALSA's null
    // sink, which has no clock of its own, about a third faster than real time, so the device's
    // timeline runs behind and each note sounds some 50 ms long; the recording above holds them
    // to the millisecond.
    const std::vector<std::int16_t> sink = read_raw((dir / "sink.raw").string());
    const std::vector<Burst> played = find_bursts(sink, 48000);
    ASSERT_EQ(played.size(), MISS_BUZZ.size() + HIT_TUNE.size())
        << "the sound device played other notes";
    std::vector<Note> notes = MISS_BUZZ;
    notes.insert(notes.end(), HIT_TUNE.begin(), HIT_TUNE.end());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_NEAR(played[i].hz, notes[i].hz, notes[i].hz * 0.02);
        EXPECT_GE(static_cast<double>(played[i].length) * 1000.0 / 48000.0, notes[i].sound_ms - 1);
    }
}

// The break key: Ctrl+C in the console stops the program (255), the last screen left readable
// in the console given back.
TEST_F(ConsoleGame, CtrlCIsTheBreakKey) {
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.started()) << display.error();
    WindowProgram wine(display, console_commands({"--no-sound"}), program_env(), WINE);
    const std::optional<ConsoleDump> d =
        wait_for([](const ConsoleDump& b) { return shows_text(b, "Target:"); }, 60s);
    ASSERT_TRUE(d) << "the board never showed; wine's output: " << wine.err();
    const std::optional<std::string> window = console_window(display);
    ASSERT_TRUE(window) << "no console window on the display";
    display.run({"xdotool", "key", "--window", *window, "ctrl+c"});
    ASSERT_NE(wine.wait_exit(30s), -1) << "Ctrl+C did not stop the game";
    const std::optional<ConsoleDump> after = given_back(255);
    ASSERT_TRUE(after);
    EXPECT_TRUE(shows_text(*after, "Target:")) << after->text();
}

// Where standard output is no console, the reports go there as plain text, as on Linux; the
// options and their errors are Linux's, the paths Windows'.
TEST_F(ConsoleGame, TheReportsAndOptionsAreTheLinuxPrograms) {
    EXPECT_EQ(run_plainly("--version"), (std::pair<std::string, int>{"NUMBLITZ 1.0\n", 0}));
    const auto [help, help_code] = run_plainly("/?");
    EXPECT_EQ(help_code, 0);
    EXPECT_TRUE(help.starts_with("NUMBLITZ, a quick reaction game.")) << help;
    EXPECT_NE(help.find("Usage: NUMBLITZ [?|/?|/h]"), std::string::npos) << help;
    const auto [long_help, long_help_code] = run_plainly("--help");
    EXPECT_EQ(long_help_code, 0);
    EXPECT_TRUE(long_help.starts_with(help)) << long_help;
    EXPECT_TRUE(long_help.ends_with(
        "\nKeys:\n  Escape               ends the game\n"
        "  y, then Enter        at y/n?: another turn; any other answer ends the game\n"
        "Options:\n  --help               the game's help screen, then these lines\n"
        "  --version            prints the name and version\n"
        "  --sound              the sound device (the default); an error if it fails\n"
        "  --no-sound           no sound device\n"
        "  --record-sound=FILE  records the speaker to a new or regular WAV file\n"
        "  --times=FILE         appends a CSV row to FILE for each hit\n"
        "  --free-memory=BYTES  the largest free memory block the PC reports\n"
        "A value goes after = or as the next word (--times FILE); the others take none.\n"))
        << long_help;
    EXPECT_EQ(run_plainly("--free-memory=lots"),
              (std::pair<std::string, int>{"numblitz: --free-memory takes a number of bytes from "
                                           "0 to 4294967295, not \"lots\"\n",
                                           2}));
    EXPECT_EQ(run_plainly("--record-sound=C:\\\\"),
              (std::pair<std::string, int>{
                  "numblitz: --record-sound takes a regular file or a new one; \"C:\\\" is a "
                  "directory\n",
                  2}));
}

}  // namespace
}  // namespace nb::test
