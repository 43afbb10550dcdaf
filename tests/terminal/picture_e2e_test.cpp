// The terminal picture as players see it, in a pseudo-terminal under libvterm: the characters
// the program writes, where frames stand, the colours per terminal type, the locale, the plain
// lines of the host's own screen, terminals without an alternate screen, absurd sizes.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game_picture.hpp"
#include "pty_terminal.hpp"
#include "support/farewell.hpp"
#include "text/cp437.hpp"

namespace nb::test {
namespace {

using Env = std::map<std::string, std::string>;
constexpr const char* UTF8 = "C.UTF-8";

// ---- what the program writes

// The characters a byte stream prints: escape sequences, control characters and string
// sequences left out, UTF-8 decoded (U+FFFD for malformed bytes) or, `utf8` false, bytes as they
// are.
std::u32string printed(const std::string& bytes, bool utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B && i + 1 < bytes.size()) {
            const char kind = bytes[i + 1];
            i += 2;
            if (kind == '[') {  // CSI: parameters up to a final byte
                while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
                ++i;
            } else if (kind == ']' || kind == 'P') {  // OSC, DCS: up to BEL or ST
                while (i < bytes.size() && bytes[i] != '\a' && bytes.compare(i, 2, "\x1b\\") != 0) {
                    ++i;
                }
                i += i < bytes.size() && bytes[i] == '\a' ? 1u : 2u;
            } else if (kind == '(' || kind == ')' || kind == '#') {  // character set, line size
                ++i;
            }
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            ++i;
            continue;
        }
        if (!utf8 || b < 0x80) {
            out += static_cast<char32_t>(b);
            ++i;
            continue;
        }
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        char32_t ch = length == 0 ? 0xFFFDu : static_cast<char32_t>(b & (0x3F >> (length - 1)));
        for (std::size_t k = 1; k < static_cast<std::size_t>(length); ++k) {
            const auto next = static_cast<unsigned char>(i + k < bytes.size() ? bytes[i + k] : 0);
            if ((next & 0xC0) != 0x80) ch = 0xFFFD;
            ch = ch << 6 | (next & 0x3F);
        }
        out += length == 0 ? 0xFFFD : ch;
        i += length == 0 ? 1 : static_cast<std::size_t>(length);
    }
    return out;
}

// What every monospace font draws: ASCII and the glyphs of code page 437 (box drawing and
// blocks among them).
bool in_every_font(char32_t ch) {
    return (ch >= 0x20 && ch < 0x7F) || host::unicode_to_cp437(ch).has_value();
}

// One way through the program, with every byte it wrote.
struct Session {
    PtyTerminal t;
    std::string bytes;
    Session(int columns, int rows) : t(columns, rows) {}
    bool wait(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return t.wait_recording(done, bytes, timeout);
    }
    bool wait_text(const std::string& text) {
        return wait([&] { return t.contains(text); });
    }
    int wait_exit() {
        wait([&] { return t.exited(); });
        return t.exited() ? t.wait_exit() : -1;
    }
    // Where the 40-column board stands: two columns to a cell from 80 columns on, else one;
    // centred.
    int cell_width() const { return t.columns() >= 80 ? 2 : 1; }
    int origin() const { return (t.columns() - 40 * cell_width()) / 2; }
    // PC cells (0-based) as the terminal shows them, outside ASCII as "#".
    std::string text(int column, int row, int count) const {
        std::string out;
        for (int x = column * cell_width(); x < (column + count) * cell_width(); ++x) {
            const char32_t ch = t.cell(origin() + x, row).ch;
            out += ch < 0x80 ? static_cast<char>(ch) : '#';
        }
        return out;
    }
    std::optional<int> number_in(int cell) const {
        return number(text(cell_left(cell), cell_top(cell) + 1, 4));
    }
    void click_cell(int cell) {
        t.click(origin() + (cell_left(cell) + 1) * cell_width() + cell_width() - 1,
                cell_top(cell) + 1);
    }
};

// The target's grid cell once a turn shows, 0 if none.
int target_cell(Session& s) {
    int found = 0;
    s.wait([&] {
        const auto want = number(s.text(30, 6, 9));
        for (int cell = 1; cell <= 16 && want; ++cell) {
            if (s.number_in(cell) == want) found = cell;
        }
        return found != 0;
    });
    return found;
}

// Waits until the whole board shows: a number in each of the 16 cells and the target box.
bool whole_board(Session& s) {
    return s.wait([&] {
        for (int cell = 1; cell <= 16; ++cell) {
            if (!s.number_in(cell)) return false;
        }
        return number(s.text(30, 6, 9)).has_value();
    });
}

// Plays a turn and the question: a hit, "x" erased, "y" for another turn, then Escape.
void play_a_game(Session& s) {
    ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
    const int cell = target_cell(s);
    ASSERT_NE(cell, 0) << s.t.screen_text();
    s.click_cell(cell);
    ASSERT_TRUE(s.wait_text("y/n?")) << s.t.screen_text();
    s.t.send("x");
    ASSERT_TRUE(s.wait_text("y/n?x")) << s.t.screen_text();
    s.t.send("\x7fy\r");
    ASSERT_TRUE(s.wait([&] { return !s.t.contains("y/n?"); })) << s.t.screen_text();
    s.t.send("\x1b");
    EXPECT_EQ(s.wait_exit(), 0) << s.t.screen_text();
}

struct Way {
    const char* name;
    int columns, rows;
    std::vector<std::string> args;
    Env env;
    std::function<void(Session&)> play;
};

void to_the_end(Session& s) {
    EXPECT_EQ(s.wait_exit(), 0) << s.t.screen_text();
}

// Every screen the program shows: the reports, the game double and single width, the notice.
std::vector<Way> every_screen() {
    return {
        {"help", 80, 24, {"/?"}, {}, to_the_end},
        {"invalid switch", 80, 24, {"/\x1b[2J"}, {}, to_the_end},
        {"out of memory", 80, 24, {"--free-memory=12194"}, {}, to_the_end},
        {"no mouse", 80, 24, {}, {{"TERM", "vt100"}}, to_the_end},
        {"game, doubled", 80, 24, {"--no-sound"}, {}, play_a_game},
        {"game, single width", 60, 24, {"--no-sound"}, {}, play_a_game},
        {"game, 24-bit colour", 80, 24, {"--no-sound"}, {{"COLORTERM", "truecolor"}}, play_a_game},
        {"notice, then the game",
         30,
         10,
         {"--no-sound"},
         {},
         [](Session& s) {
             ASSERT_TRUE(s.wait_text("enlarge")) << s.t.screen_text();
             s.t.resize(80, 24);
             s.t.signal(SIGWINCH);
             play_a_game(s);
         }},
    };
}

TEST(TerminalPicture, EveryScreenIsWrittenInCharactersEveryMonospaceFontHas) {
    for (const Way& w : every_screen()) {
        SCOPED_TRACE(w.name);
        Session s(w.columns, w.rows);
        Env env = w.env;
        env.emplace("LANG", UTF8);
        s.t.start(w.args, env);
        w.play(s);
        std::string outside;
        for (const char32_t ch : printed(s.bytes, true)) {
            if (!in_every_font(ch)) host::append_utf8(outside, ch);
        }
        EXPECT_EQ(outside, "") << s.t.screen_text();
    }
}

TEST(TerminalPicture, OutsideAUtf8LocaleEveryScreenIsAsciiAndTheLineDrawingSet) {
    for (const char* lang : {"C", "POSIX"}) {
        for (const Way& w : every_screen()) {
            SCOPED_TRACE(std::string(w.name) + ", LANG=" + lang);
            Session s(w.columns, w.rows);
            Env env = w.env;
            env["LANG"] = lang;
            env.emplace("TERM", "xterm");
            s.t.start(w.args, env);
            w.play(s);
            for (const char c : s.bytes) {
                ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << s.t.screen_text();
            }
        }
    }
}

TEST(TerminalPicture, OutsideAUtf8LocaleTheBoardHasSingleLinesAndReadableNumbers) {
    // xterm selects the line-drawing set itself; the Linux console and xterm-mono shift to it,
    // once "enacs" has made it the one shifted to.
    for (const char* term : {"xterm", "linux", "xterm-mono"}) {
        SCOPED_TRACE(term);
        Session s(80, 24);
        s.t.start({"--no-sound"}, {{"LANG", "C"}, {"TERM", term}});
        ASSERT_TRUE(whole_board(s)) << s.t.screen_text();
        // libvterm shows the line-drawing set as Unicode's single lines.
        EXPECT_EQ(s.t.row_text(4).rfind(" ┌────────┐  ┌", 0), 0u) << s.t.screen_text();
        EXPECT_EQ(s.t.cell(1, 5).ch, U'│');
        s.t.send("\x1b");
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_TRUE(s.t.contains(" Bye, bye ...  DATE: ")) << s.t.screen_text();
    }
}

TEST(TerminalPicture, Utf8CanBeAskedForOutsideAUtf8Locale) {
    Session s(80, 24);
    s.t.start({"--no-sound", "--utf8"}, {{"LANG", "C"}});
    ASSERT_TRUE(whole_board(s)) << s.t.screen_text();
    EXPECT_EQ(s.t.cell(1, 4).ch, U'╔') << s.t.screen_text();
    s.t.send("\x1b");
    EXPECT_EQ(s.wait_exit(), 0);
}

// ---- frames

TEST(TerminalPicture, FramesSitTightAndSymmetricalAroundTheirInteriors) {
    Session s(80, 24);
    s.t.start({"--no-sound"}, {{"LANG", UTF8}});
    ASSERT_TRUE(whole_board(s)) << s.t.screen_text();
    // Grid cell 2 (PC columns 7-12, 1-based): its lines in terminal columns 13 and 22, its
    // black-on-blue interior in 14-21 between them, the grey ground outside.
    const int top = cell_top(2) - 1;
    EXPECT_EQ(s.t.row_text(top).rfind(" ╔════════╗  ╔════════╗  ╔════════╗  ╔════════╗", 0), 0u);
    for (int row = top + 1; row < top + 4; ++row) {
        EXPECT_EQ(s.t.cell(13, row).ch, U'║') << row;
        EXPECT_EQ(s.t.cell(22, row).ch, U'║') << row;
        EXPECT_EQ(s.t.cell(12, row).bg, 248);
        EXPECT_EQ(s.t.cell(13, row).bg, 248);
        for (int x = 14; x <= 21; ++x) EXPECT_EQ(s.t.cell(x, row).bg, 19) << x << "," << row;
        EXPECT_EQ(s.t.cell(22, row).bg, 248);
        EXPECT_EQ(s.t.cell(23, row).bg, 248);
    }
    s.t.send("\x1b");
    EXPECT_EQ(s.wait_exit(), 0);
}

// ---- colours

// A palette entry as libvterm reports it, or 1000 + 0xRRGGBB for 24-bit colour.
constexpr int rgb(int colour) {
    return 1000 + colour;
}

TEST(TerminalPicture, ColoursPerTerminalType) {
    struct Case {
        const char* term;
        const char* colorterm;
        int brown_cell;   // the background of grid cell 7
        int grey_number;  // the number's colour in grid cell 8 (light grey)
        int frame;        // the frames' colour
        int ground;       // light grey
        int title;        // light blue, the title's
        bool reversed;    // the ground in reverse video: no colours
    };
    const Case cases[] = {
        {"xterm-256color", "", 130, 227, 231, 248, 63, false},
        {"xterm-256color", "truecolor", rgb(0xAA5500), rgb(0xFFFF55), rgb(0xFFFFFF), rgb(0xAAAAAA),
         rgb(0x5555FF), false},
        {"xterm-256color", "24bit", rgb(0xAA5500), rgb(0xFFFF55), rgb(0xFFFFFF), rgb(0xAAAAAA),
         rgb(0x5555FF), false},
        {"xterm-direct", "", rgb(0xAA5500), rgb(0xFFFF55), rgb(0xFFFFFF), rgb(0xAAAAAA),
         rgb(0x5555FF), false},
        // Brown as red, black text on light grey; light blue as blue (and bold) in 8 colours.
        {"xterm", "", 1, 0, 0, 7, 4, false},
        {"linux", "", 1, 0, 0, 7, 4, false},
        {"xterm-16color", "", 1, 0, 0, 7, 12, false},
        {"xterm", "truecolor", rgb(0xAA5500), rgb(0xFFFF55), rgb(0xFFFFFF), rgb(0xAAAAAA),
         rgb(0x5555FF), false},
        {"xterm-mono", "", -1, -1, -1, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " COLORTERM=" + c.colorterm);
        Session s(80, 24);
        Env env = {{"LANG", UTF8}, {"TERM", c.term}};
        if (*c.colorterm != 0) env["COLORTERM"] = c.colorterm;
        s.t.start({"--no-sound"}, env);
        ASSERT_TRUE(whole_board(s)) << s.t.screen_text();
        const int brown_row = cell_top(7) + 1;
        EXPECT_EQ(s.t.cell(2 * cell_left(7) + 2, brown_row).bg, c.brown_cell);
        // The number's first digit in cell 8.
        const int x8 = 2 * cell_left(8) + 2;
        EXPECT_EQ(s.t.cell(x8, cell_top(8) + 1).fg, c.grey_number) << s.t.screen_text();
        EXPECT_EQ(s.t.cell(1, 4).fg, c.frame);
        EXPECT_EQ(s.t.cell(1, 4).bg, c.ground);
        EXPECT_EQ(s.t.cell(1, 4).reverse, c.reversed);
        EXPECT_EQ(s.t.cell(2, 1).fg, c.title) << s.t.screen_text();
        s.t.send("\x1b");
        EXPECT_EQ(s.wait_exit(), 0);
    }
}

// ---- the host's own screen: plain lines

// A row with its trailing blanks.
std::string whole_row(const PtyTerminal& t, int row) {
    std::string out;
    for (int x = 0; x < t.columns(); ++x) host::append_utf8(out, t.cell(x, row).ch);
    return out;
}

constexpr const char* BANNER =
    "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98";

TEST(TerminalPicture, PlainLinesWrapAsTheTerminalDoesAt60Columns) {
    {
        SCOPED_TRACE("out of memory");
        Session s(60, 24);
        s.t.print("$ numblitz\r\n");
        s.t.start({"--free-memory=12194"}, {{"LANG", UTF8}});
        ASSERT_EQ(s.wait_exit(), 0) << s.t.screen_text();
        EXPECT_EQ(whole_row(s.t, 1) + s.t.row_text(2), BANNER) << s.t.screen_text();
        EXPECT_TRUE(s.t.contains("OUT OF MEMORY")) << s.t.screen_text();
    }
    {
        SCOPED_TRACE("farewell");
        Session s(60, 24);
        s.t.print("$ numblitz\r\n");
        s.t.start({"--no-sound"}, {{"LANG", UTF8}});
        ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
        s.t.send("\x1b");
        ASSERT_EQ(s.wait_exit(), 0) << s.t.screen_text();
        // The banner and the farewell are PC rows of 70 and of 67 to 74 characters (the date's
        // text is 14 to 21 long, by the day and the month): at 60 columns each fills one line to
        // its last column and goes on at the start of the next, whatever the date.
        int banner = -1;
        int bye = -1;
        for (int r = 0; r + 1 < 24; ++r) {
            if (banner < 0 && s.t.row_text(r).rfind("NUMBLITZ, ", 0) == 0) banner = r;
            if (bye < 0 && s.t.row_text(r).rfind(FAREWELL_START, 0) == 0) bye = r;
        }
        ASSERT_GE(banner, 0) << s.t.screen_text();
        ASSERT_GT(bye, banner) << s.t.screen_text();
        EXPECT_EQ(whole_row(s.t, banner) + s.t.row_text(banner + 1), BANNER) << s.t.screen_text();
        // Nothing cut or piled on the last column: the date and the times are all there.
        const std::string line = whole_row(s.t, bye) + s.t.row_text(bye + 1);
        EXPECT_EQ(farewell_fault(line), "") << s.t.screen_text();
    }
}

TEST(TerminalPicture, PlainLinesAtTheBottomOfAFullScreenLeaveNoColourBehind) {
    Session s(80, 24);
    for (int i = 0; i < 23; ++i) s.t.print("line " + std::to_string(i) + "\r\n");
    s.t.print("$ numblitz");
    s.t.start({"--no-sound"}, {{"LANG", UTF8}});
    ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
    s.t.send("\x1b");
    ASSERT_EQ(s.wait_exit(), 0) << s.t.screen_text();
    ASSERT_TRUE(s.t.contains(" Bye, bye ...  DATE: ")) << s.t.screen_text();
    // Every row that scrolled in is in the terminal's own colours past its text, the shell's
    // next line (the cursor's) all of it.
    for (int r = 0; r < 24; ++r) {
        const int from = static_cast<int>(s.t.row_text(r).size());
        for (int x = std::min(from + 1, 79); x < 80; ++x) {
            EXPECT_EQ(s.t.cell(x, r).bg, -1) << x << "," << r << s.t.screen_text();
        }
    }
    EXPECT_EQ(s.t.cursor_row(), 23);
    EXPECT_EQ(s.t.row_text(23), "");
}

TEST(TerminalPicture, WithoutAnAlternateScreenTheFarewellStandsOnAClearScreen) {
    // The Linux console, and GNU screen (STY set), whose alternate screen is off by default.
    const std::vector<Env> terminals = {{{"TERM", "linux"}},
                                        {{"TERM", "screen"}, {"STY", "1.pts-0.host"}}};
    for (Env env : terminals) {
        SCOPED_TRACE(env["TERM"]);
        Session s(80, 24);
        s.t.print("$ numblitz\r\n");
        env["LANG"] = UTF8;
        s.t.start({"--no-sound"}, env);
        ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
        s.t.send("\x1b");
        ASSERT_EQ(s.wait_exit(), 0) << s.t.screen_text();
        EXPECT_FALSE(s.t.contains("║")) << s.t.screen_text();
        EXPECT_FALSE(s.t.contains("Target:")) << s.t.screen_text();
        EXPECT_TRUE(s.t.contains(" Bye, bye ...  DATE: ")) << s.t.screen_text();
    }
}

// ---- absurd sizes

// The program's resident memory in kB.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) return value;
    }
    return -1;
}

TEST(TerminalPicture, AbsurdSizesNeitherCrashNorTakeGigabytes) {
    struct Size {
        int columns, rows;
    };
    for (const Size z :
         {Size{32768, 24}, Size{80, 32768}, Size{20000, 20000}, Size{65535, 65535}}) {
        SCOPED_TRACE(std::to_string(z.columns) + " x " + std::to_string(z.rows));
        Session s(80, 24);
        s.t.start({"--no-sound"}, {{"LANG", UTF8}});
        ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
        s.t.claim_size(z.columns, z.rows);
        s.wait([] { return false; }, std::chrono::milliseconds(500));  // a while
        ASSERT_FALSE(s.t.exited());
        const long kb = resident_kb(s.t.pid());
        EXPECT_GT(kb, 0);
        EXPECT_LT(kb, 200 * 1024);
        // Back to a terminal of a sane size, the board comes back.
        s.t.claim_size(80, 24);
        s.t.print("\x1b[2J");
        ASSERT_TRUE(s.wait_text("Target:")) << s.t.screen_text();
        s.t.send("\x1b");
        EXPECT_EQ(s.wait_exit(), 0);
    }
}

}  // namespace
}  // namespace nb::test
