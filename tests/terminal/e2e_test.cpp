// The binary in a pseudo-terminal under libvterm: what a player sees, types and clicks, and the
// terminal as it is handed back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_measure.hpp"
#include "colour_depths.hpp"
#include "game_picture.hpp"
#include "pty_terminal.hpp"
#include "support/farewell.hpp"

namespace nb::test {
namespace {

constexpr const char* BANNER =
    "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98";
constexpr int YELLOW_256 = 227;
constexpr int BLACK_256 = 16;

// After every way out: the normal screen, no mouse reporting, a visible cursor.
void expect_handed_back(const PtyTerminal& t) {
    EXPECT_FALSE(t.alternate_screen()) << t.screen_text();
    EXPECT_EQ(t.mouse_mode(), 0);
    EXPECT_TRUE(t.cursor_visible());
}

// A shell line stands above where the program starts, in a UTF-8 locale unless `env` says.
void start_below_prompt(PtyTerminal& t, const std::vector<std::string>& args,
                        std::map<std::string, std::string> env = {}) {
    t.print("$ numblitz\r\n");
    env.emplace("LANG", "C.UTF-8");
    t.start(args, env);
}

// What --help adds below the game's help screen, a line each.
constexpr std::array<const char*, 16> LINUX_HELP = {
    "",
    "Keys:",
    "  Escape               ends the game (in GNU screen: Escape, then Space)",
    "  y, then Enter        at y/n?: another turn; any other answer ends the game",
    "Options:",
    "  --help               the game's help screen, then these lines",
    "  --version            prints the name and version",
    "  --sound              the sound device (the default); an error if it fails",
    "  --no-sound           no sound device",
    "  --record-sound=FILE  records the speaker to a new or regular WAV file",
    "  --times=FILE         appends a CSV row to FILE for each hit",
    "  --utf8               UTF-8 output whatever the locale says",
    "  --window             plays in a desktop window",
    "  --fullscreen         plays in a desktop window, full screen",
    "  --free-memory=BYTES  the largest free memory block the PC reports",
    "A value goes after = or as the next word (--times FILE); the others take none.",
};

TEST(TerminalReports, HelpScreenStaysInTheNormalScreenBelowThePrompt) {
    for (const char* ask : {"/?", "--help", "?"}) {
        SCOPED_TRACE(ask);
        PtyTerminal t(80, 30);
        start_below_prompt(t, {ask});
        ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
        expect_handed_back(t);
        EXPECT_EQ(t.row_text(0), "$ numblitz");
        EXPECT_EQ(t.row_text(1), BANNER);
        EXPECT_EQ(t.row_text(5), "Usage: NUMBLITZ [?|/?|/h]");
        EXPECT_EQ(t.row_text(6), "              Help ─┘");
        EXPECT_EQ(t.row_text(8),
                  "I wished to try out some Vellum Quill mouse programming routines. I");
        EXPECT_EQ(t.row_text(11),
                  "the grid as quickly as possible. That is all there is to this game.");
        // The switches give the game's screen alone; --help the keys and options below it.
        const int added = std::string(ask) == "--help" ? static_cast<int>(LINUX_HELP.size()) : 0;
        for (int i = 0; i < added; ++i) {
            EXPECT_EQ(t.row_text(12 + i), LINUX_HELP[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(t.row_text(12 + added), "");
        EXPECT_EQ(t.cursor_row(), 12 + added);
        EXPECT_EQ(t.cursor_column(), 0);
        // Yellow on black, as the PC showed it; the blanks after the text in default colours.
        EXPECT_EQ(t.cell(0, 1).fg, YELLOW_256);
        EXPECT_EQ(t.cell(0, 1).bg, BLACK_256);
        EXPECT_EQ(t.cell(79, 1).bg, -1);
    }
}

TEST(TerminalReports, InvalidSwitchShowsArgumentsOnlyAsGlyphs) {
    struct Case {
        const char* argument;
        const char* shown;
    };
    const std::array<Case, 5> cases = {{
        {"/X", "Invalid switch /X"},
        // An escape sequence typed on the command line shows as the glyphs of its bytes.
        // (BEL rings the bell, as console output does, and shows nothing.)
        {"/\x1b[2J\x1b]0;t\x07", "Invalid switch /←[2J←]0;t"},
        {"/é½", "Invalid switch /é½"},  // code page 437 has these
        // Not these, nor bytes that are no UTF-8: each stands as the small square.
        {"/€✓", "Invalid switch /■■"},
        {"/\xF8\xFF", "Invalid switch /■■"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        PtyTerminal t(80, 24);
        start_below_prompt(t, {c.argument});
        ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
        expect_handed_back(t);
        EXPECT_EQ(t.row_text(0), "$ numblitz");
        EXPECT_EQ(t.row_text(1), BANNER);
        EXPECT_EQ(t.row_text(5), c.shown);
        EXPECT_EQ(t.cursor_row(), 6);
    }
}

TEST(TerminalReports, ALongArgumentIsCutTo255Characters) {
    PtyTerminal t(80, 24);
    start_below_prompt(t, {"/" + std::string(400, 'a')});
    ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
    // "Invalid switch " and 255 characters wrap over four rows of 80.
    std::string shown;
    for (int r = 5; r <= 8; ++r) shown += t.row_text(r);
    EXPECT_EQ(shown, "Invalid switch /" + std::string(254, 'a'));
}

TEST(TerminalReports, WhatIsWrittenAtTheCursorStartsOnARowOfItsOwn) {
    // The shell left the cursor after a prompt of its own (printf 'a prompt'; numblitz /X): the
    // program asks the terminal where its cursor stands and starts on the next row, so every
    // row stands as it would after a line end. A terminal that never answers costs a second.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* term;
        int row;  // a row (0-based) and the text it shows
        const char* shown;
        bool plays = false;  // Escape ends a game first
    };
    const std::vector<Case> cases = {
        {"the invalid-switch report", {"/X"}, "xterm-256color", 5, "Invalid switch /X"},
        {"the help screen, no alternate screen", {"/?"}, "linux", 5, "Usage: NUMBLITZ [?|/?|/h]"},
        {"OUT OF MEMORY", {"--free-memory=12194"}, "xterm-256color", 5, "OUT OF MEMORY"},
        {"a terminal without a mouse", {}, "vt100", 1, "hardware/driver not installed"},
        {"the farewell", {"--no-sound"}, "xterm-256color", 2, BANNER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(80, 24);
        t.print("a prompt");
        t.start(c.args, {{"TERM", c.term}, {"LANG", "C.UTF-8"}});
        if (c.plays) {
            ASSERT_TRUE(t.wait_for_text("Target:")) << t.screen_text();
            t.send("\x1b");
        }
        ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
        expect_handed_back(t);
        EXPECT_EQ(t.row_text(0), "a prompt") << t.screen_text();
        EXPECT_EQ(t.row_text(c.row), c.shown) << t.screen_text();
    }
    // Never answered: the report all the same, in time.
    PtyTerminal t(80, 24);
    t.delay_answers(std::chrono::milliseconds(-1));
    t.print("a prompt");
    t.start({"/X"}, {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}});
    EXPECT_EQ(t.wait_exit(std::chrono::seconds(3)), 0) << t.screen_text();
    EXPECT_TRUE(t.contains("Invalid switch /X")) << t.screen_text();
}

TEST(TerminalReports, OutOfMemoryIsWrittenAtTheTerminalsCursor) {
    PtyTerminal t(80, 24);
    start_below_prompt(t, {"--free-memory=12194"});
    ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
    expect_handed_back(t);
    EXPECT_EQ(t.row_text(0), "$ numblitz");
    EXPECT_EQ(t.row_text(1), BANNER);
    EXPECT_EQ(t.row_text(4), "");
    EXPECT_EQ(t.row_text(5), "OUT OF MEMORY");
    EXPECT_EQ(t.cursor_row(), 6);
}

TEST(TerminalReports, NoMouseOnATerminalWithoutMouseReports) {
    // The program ends before it waits for the player: vt100, without an alternate screen, is
    // not drawn over, and dumb cannot place the cursor at all; the last screen follows the
    // prompt. Standard error's hint names a type that reports the mouse.
    struct Case {
        const char* term;
        int message_row;
    };
    for (const Case c : {Case{"vt100", 1}, Case{"dumb", 1}}) {
        SCOPED_TRACE(c.term);
        PtyTerminal t(80, 24);
        start_below_prompt(t, {}, {{"TERM", c.term}});
        ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
        expect_handed_back(t);
        EXPECT_EQ(t.row_text(c.message_row), "hardware/driver not installed") << t.screen_text();
        EXPECT_EQ(t.row_text(c.message_row + 1),
                  std::string("numblitz: terminal type \"") + c.term +
                      "\" reports no mouse; try TERM=xterm-256color");
        EXPECT_EQ(t.cursor_row(), c.message_row + 2);
    }
}

TEST(TerminalReports, VersionIsOneLine) {
    PtyTerminal t(80, 24);
    t.start({"--version"});
    ASSERT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.row_text(0), "NUMBLITZ 1.0");
}

// ---- the game

// The game screen on an 80 x 24 terminal: the 40-column picture, two columns to a cell.
struct Game {
    PtyTerminal t{80, 24};
    bool byte_at_a_time = false;
    std::vector<std::string> args;

    // Starts the game; false if the game screen never came (the run ended first).
    bool start(const std::map<std::string, std::string>& env = {}) {
        start_below_prompt(t, args, env);
        return t.wait_for([&] {
            return t.exited() || t.row_text(3).find("Target:") != std::string::npos;
        }) && !t.exited();
    }
    // The number on a grid cell's second interior line.
    std::optional<int> number_in(int cell) const { return test::number_in(t, cell); }
    std::optional<int> target() const { return shown_target(t); }
    std::string pc_text(int column, int row, int count) const {
        return test::pc_text(t, column, row, count);
    }
    // Waits for a turn to be shown and gives the cell with the target.
    int target_cell() {
        int found = 0;
        t.wait_for([&] {
            const auto want = target();
            if (!want) return false;
            for (int cell = 1; cell <= 16; ++cell) {
                if (number_in(cell) == want) found = cell;
            }
            return found != 0;
        });
        return found;
    }
    // A click on the middle of a grid cell: its second interior line, right half of its cell.
    void click_cell(int cell) {
        t.click((cell_left(cell) + 1) * 2 + 1, cell_top(cell) + 1, byte_at_a_time);
    }
    // The interior of a box on the right, on a screen row (1-based).
    std::string box(int row) const { return pc_text(30, row - 1, 9); }
};

TEST(TerminalGame, AFullGameEndsWithTheFarewellBelowThePrompt) {
    for (const bool one_byte : {false, true}) {
        SCOPED_TRACE(one_byte ? "one byte at a time" : "whole");
        Game g;
        g.byte_at_a_time = one_byte;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        EXPECT_TRUE(g.t.alternate_screen());
        EXPECT_EQ(g.t.mouse_mode(), 2);  // button-event tracking
        EXPECT_FALSE(g.t.cursor_visible());

        const int cell = g.target_cell();
        ASSERT_NE(cell, 0) << g.t.screen_text();
        g.click_cell(cell);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") != std::string::npos; }))
            << g.t.screen_text();
        EXPECT_NE(g.box(16).find('.'), std::string::npos) << "best time: " << g.box(16);

        g.t.send("y\r", one_byte);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") == std::string::npos; }));
        const int hit = g.target_cell();
        g.click_cell(hit == 1 ? 2 : 1);  // a miss: the buzz, and the turn goes on
        g.t.send("\x1b", one_byte);
        ASSERT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        expect_handed_back(g.t);
        EXPECT_EQ(g.t.row_text(0), "$ numblitz");
        EXPECT_EQ(g.t.row_text(1), "");
        EXPECT_EQ(g.t.row_text(2), BANNER);
        EXPECT_EQ(g.t.row_text(5), "");
        EXPECT_EQ(farewell_fault(g.t.row_text(6)), "") << g.t.screen_text();
        EXPECT_EQ(g.t.cursor_row(), 7);
        EXPECT_EQ(g.t.cursor_column(), 0);
    }
}

TEST(TerminalGame, BackspaceAsDelErasesAtTheQuestion) {
    for (const bool one_byte : {false, true}) {
        SCOPED_TRACE(one_byte ? "one byte at a time" : "whole");
        Game g;
        g.byte_at_a_time = one_byte;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        g.click_cell(g.target_cell());
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") != std::string::npos; }));
        g.t.send("x", one_byte);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?x") != std::string::npos; }))
            << g.t.screen_text();
        // "x", erased, then "y": another turn, not the end.
        g.t.send("\x7fy", one_byte);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?y") != std::string::npos; }))
            << g.t.screen_text();
        g.t.send("\r", one_byte);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") == std::string::npos; }));
        EXPECT_FALSE(g.t.exited());
        g.t.send("\x1b");
        EXPECT_EQ(g.t.wait_exit(), 0);
        expect_handed_back(g.t);
    }
}

// Each Alt key in one write, as a terminal sends it (its timing byte by byte is the decoder's
// own test).
TEST(TerminalGame, AltKeysNeitherEndTheTurnNorTypeAtTheQuestion) {
    Game g;
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    const int cell = g.target_cell();
    ASSERT_NE(cell, 0) << g.t.screen_text();
    // Alt+A, Alt+1 and Alt+]: Escape with a key right behind it.
    for (const char* alt : {"\x1b"
                            "a",
                            "\x1b"
                            "1",
                            "\x1b]"})
        g.t.send(alt);
    EXPECT_FALSE(g.t.wait_for([&] { return g.t.exited(); }, std::chrono::milliseconds(300)));
    g.click_cell(cell);
    ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") != std::string::npos; }))
        << g.t.screen_text();
    g.t.send(
        "\x1b"
        "x");
    g.t.send("n");
    ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?n") != std::string::npos; }))
        << g.t.screen_text();
    g.t.send("\r");
    EXPECT_EQ(g.t.wait_exit(), 0);
    expect_handed_back(g.t);
}

TEST(TerminalGame, SignalsEndTheGame) {
    // The break key (its "^C" goes into the time box, where the console's line end scrolls it
    // away), and the end of the session.
    struct Case {
        int signal;
        int exit_code;
    };
    const std::array<Case, 4> cases = {{
        {SIGINT, 255},
        {SIGQUIT, 255},
        {SIGTERM, 128 + SIGTERM},
        {SIGHUP, 128 + SIGHUP},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        Game g;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0);
        g.t.signal(c.signal);
        EXPECT_EQ(g.t.wait_exit(), c.exit_code) << g.t.screen_text();
        expect_handed_back(g.t);
    }
}

TEST(TerminalGame, ACrashHandsTheTerminalBack) {
    Game g;
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
    g.t.signal(SIGSEGV);
    EXPECT_EQ(g.t.wait_exit(), 128 + SIGSEGV);
    expect_handed_back(g.t);
}

TEST(TerminalGame, AClosedTerminalEndsTheProcessAtOnce) {
    Game g;
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    ASSERT_NE(g.target_cell(), 0);
    g.t.hang_up();
    EXPECT_NE(g.t.wait_exit(std::chrono::seconds(1)), -1);
}

TEST(TerminalGame, ASmallTerminalShowsANoticeUntilEnlarged) {
    Game g;
    g.t.resize(60, 20);
    start_below_prompt(g.t, {});
    ASSERT_TRUE(g.t.wait_for([&] { return g.t.exited() || g.t.contains("Please enlarge"); }) &&
                !g.t.exited())
        << g.t.screen_text();
    EXPECT_TRUE(g.t.contains("to at least 40 x 24."));
    g.t.resize(80, 24);
    g.t.signal(SIGWINCH);
    EXPECT_TRUE(g.t.wait_for([&] { return g.t.row_text(3).find("Target:") != std::string::npos; }))
        << g.t.screen_text();
    g.t.send("\x1b");
    EXPECT_EQ(g.t.wait_exit(), 0);
}

TEST(TerminalGame, EscapeAtOnceGivesTheFarewell) {
    // Escape at the first turn ends the game; the farewell follows the prompt.
    Game g;
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    g.t.send("\x1b");
    ASSERT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
    expect_handed_back(g.t);
    EXPECT_EQ(g.t.row_text(0), "$ numblitz");
    EXPECT_EQ(g.t.row_text(2), BANNER);
    EXPECT_EQ(farewell_fault(g.t.row_text(6)), "") << g.t.screen_text();
    EXPECT_EQ(g.t.cursor_row(), 7);
}

// ---- every colour depth

// What a shell wrote before the program started: it stands above the program's output, and
// neither the reports nor the game may wipe it.
constexpr std::array<const char*, 3> SHELL_LINES = {"$ ls", "notes.txt  scores", "$ numblitz"};
constexpr int BELOW_SHELL_LINES = static_cast<int>(SHELL_LINES.size());

void print_shell_lines(PtyTerminal& t) {
    for (const char* line : SHELL_LINES) t.print(std::string(line) + "\r\n");
}

void expect_shell_lines(const PtyTerminal& t) {
    for (int r = 0; r < BELOW_SHELL_LINES; ++r) {
        EXPECT_EQ(t.row_text(r), SHELL_LINES[static_cast<std::size_t>(r)]) << t.screen_text();
    }
}

TEST(ColourDepths, TheReportsFollowTheShellsLinesInTheirColours) {
    struct Report {
        const char* argument;
        const char* line;  // the report's fifth line
        int lines;         // the report's lines, the banner's included
    };
    for (const ColourTerminal& d : every_colour_depth()) {
        for (const Report& r : {Report{"/?", "Usage: NUMBLITZ [?|/?|/h]", 11},
                                Report{"/x", "Invalid switch /x", 5}}) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.argument);
            PtyTerminal t(80, 24);
            print_shell_lines(t);
            std::map<std::string, std::string> env = d.env;
            env["LANG"] = "C.UTF-8";
            t.start({r.argument}, env);
            ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
            expect_handed_back(t);
            expect_shell_lines(t);
            EXPECT_EQ(t.row_text(BELOW_SHELL_LINES), BANNER);
            EXPECT_EQ(t.row_text(BELOW_SHELL_LINES + 4), r.line);
            EXPECT_EQ(t.cursor_row(), BELOW_SHELL_LINES + r.lines);
            EXPECT_EQ(t.cursor_column(), 0);
            EXPECT_EQ(t.cell(0, BELOW_SHELL_LINES).fg, d.yellow);
            EXPECT_EQ(t.cell(0, BELOW_SHELL_LINES).bg, d.black);
            EXPECT_EQ(t.cell(79, BELOW_SHELL_LINES).bg, -1);
        }
    }
}

TEST(ColourDepths, TheGameIsOnTheAlternateScreenAndTheFarewellFollowsTheShellsLines) {
    for (const ColourTerminal& d : every_colour_depth()) {
        SCOPED_TRACE(d.name);
        Game g;
        g.t.print("$ ls\r\nnotes.txt  scores\r\n");  // start() adds the third line
        ASSERT_TRUE(g.start(d.env)) << g.t.screen_text();
        EXPECT_TRUE(g.t.alternate_screen());
        EXPECT_EQ(g.t.mouse_mode(), 2);
        EXPECT_EQ(g.t.cursor_visible(), !d.hides_cursor);
        const int cell = g.target_cell();
        ASSERT_NE(cell, 0) << g.t.screen_text();
        g.click_cell(cell);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") != std::string::npos; }))
            << g.t.screen_text();
        g.t.send("n");
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?n") != std::string::npos; }))
            << g.t.screen_text();
        g.t.send("\r");
        ASSERT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        expect_handed_back(g.t);
        expect_shell_lines(g.t);
        EXPECT_EQ(g.t.row_text(BELOW_SHELL_LINES), "");
        EXPECT_EQ(g.t.row_text(BELOW_SHELL_LINES + 1), BANNER);
        EXPECT_EQ(farewell_fault(g.t.row_text(BELOW_SHELL_LINES + 5)), "") << g.t.screen_text();
        EXPECT_EQ(g.t.cursor_row(), BELOW_SHELL_LINES + 6);
        EXPECT_EQ(g.t.cursor_column(), 0);
    }
}

// ---- not a terminal

struct Piped {
    int exit_code = -1;
    std::string out;
    std::string err;
};

Piped run_piped(const std::vector<std::string>& args) {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // With a display, the game would open a window instead of being refused.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> argv{const_cast<char*>(NUMBLITZ_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(NUMBLITZ_BINARY, argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    Piped p;
    for (const auto& [fd, into] :
         {std::pair{out_pipe[0], &p.out}, std::pair{err_pipe[0], &p.err}}) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            into->append(buffer, static_cast<std::size_t>(n));
        close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    p.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return p;
}

// Clicks the program could not have seen: the second click of a double-click on the target,
// which lands during the hit tune, and clicks while the question waits. Neither may buzz or win
// the next turn: what the speaker played, recorded, is the hit tune alone.
TEST(TerminalGame, StaleClicksNeitherBuzzNorWin) {
    const std::string recording = "/tmp/numblitz-e2e-stale-" + std::to_string(getpid()) + ".wav";
    for (const bool at_the_question : {false, true}) {
        SCOPED_TRACE(at_the_question ? "clicks at the question" : "double-click");
        Game g;
        g.args = {"--no-sound", "--record-sound=" + recording};
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        const int cell = g.target_cell();
        ASSERT_NE(cell, 0) << g.t.screen_text();
        g.click_cell(cell);
        if (!at_the_question) g.click_cell(cell);
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") != std::string::npos; }))
            << g.t.screen_text();
        if (at_the_question) {
            for (int c = 1; c <= 16; ++c) g.click_cell(c);
        }
        g.t.send("y\r");
        ASSERT_TRUE(g.t.wait_for([&] { return g.box(20).find("y/n?") == std::string::npos; }));
        // The next turn runs a while; a stale click would be judged in its first passes.
        g.t.wait_for([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(g.box(20).find("y/n?"), std::string::npos) << g.t.screen_text();
        g.t.send("\x1b");
        ASSERT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        std::string error;
        const Recording r = read_wav(recording, error);
        ASSERT_EQ(error, "");
        const std::vector<Burst> bursts = find_bursts(r.samples, r.sample_rate);
        EXPECT_EQ(bursts.size(), HIT_TUNE.size());
        expect_notes(bursts, 0, HIT_TUNE, r.sample_rate);
    }
    std::remove(recording.c_str());
}

TEST(NotATerminal, ReportsArePlainText) {
    const Piped help = run_piped({"/h"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(help.out.rfind(std::string(BANNER) + "\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\n              Help ─┘\n"), std::string::npos) << help.out;
    EXPECT_TRUE(help.out.ends_with(
        "\nthe grid as quickly as possible. That is all there is to this game.\n"))
        << help.out;

    std::string linux_help;
    for (const char* line : LINUX_HELP) linux_help += std::string(line) + "\n";
    const Piped long_help = run_piped({"--help"});
    EXPECT_EQ(long_help.exit_code, 0);
    EXPECT_EQ(long_help.out, help.out + linux_help);
    // An invalid switch after it stops the program before its help screen: a report alone.
    const Piped stopped = run_piped({"--help", "/x"});
    EXPECT_TRUE(stopped.out.ends_with("\n\nInvalid switch /x\n")) << stopped.out;

    const Piped invalid = run_piped({"/\x1b[31m"});
    EXPECT_EQ(invalid.exit_code, 0);
    EXPECT_EQ(invalid.out.find('\x1b'), std::string::npos);
    EXPECT_NE(invalid.out.find("\n\nInvalid switch /←[31m\n"), std::string::npos) << invalid.out;
}

TEST(NotATerminal, TheGameIsRefused) {
    const Piped game = run_piped({"-h"});  // a plain argument: the game
    EXPECT_NE(game.exit_code, 0);
    EXPECT_EQ(game.out, "");
    EXPECT_EQ(game.err.find('\n'), game.err.size() - 1) << game.err;
}

}  // namespace
}  // namespace nb::test
