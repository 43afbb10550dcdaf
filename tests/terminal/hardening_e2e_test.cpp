// The binary in a pseudo-terminal, as a job of a shell where job control matters: the control
// keys typed, suspending and resuming, input still on its way at the end, the notice of a small
// terminal, the signals that end the process, and a terminal that stops reading.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_measure.hpp"
#include "colour_depths.hpp"
#include "game_picture.hpp"
#include "pty_terminal.hpp"
#include "support/farewell.hpp"
#include "support/no_core_files.hpp"

namespace nb::test {
namespace {

using std::chrono::milliseconds;

// The game on an 80 x 24 terminal, started as a job of a shell.
struct Job {
    PtyTerminal t{80, 24};
    std::vector<std::string> args;
    std::map<std::string, std::string> env;

    // Starts the game and waits for its first turn.
    bool start() {
        t.print("$ numblitz\r\n");
        t.start_in_job(args, env);
        return t.wait_for([&] {
            return t.exited() || t.row_text(3).find("Target:") != std::string::npos;
        }) && !t.exited();
    }
    // Waits for a turn to be shown and gives the cell with the target.
    int target_cell() {
        int found = 0;
        t.wait_for([&] {
            const auto want = shown_target(t);
            if (!want) return false;
            for (int cell = 1; cell <= 16; ++cell) {
                if (number_in(t, cell) == want) found = cell;
            }
            return found != 0;
        });
        return found;
    }
    void click_cell(int cell) { t.click((cell_left(cell) + 1) * 2 + 1, cell_top(cell) + 1); }
    // The interior of a box on the right, on a screen row (1-based).
    std::string box(int row) const { return pc_text(t, 30, row - 1, 9); }
    bool asking() const { return box(20).find("y/n?") != std::string::npos; }
    // Hits the target and waits for the question.
    bool hit_and_wait_for_question() {
        const int cell = target_cell();
        if (cell == 0) return false;
        click_cell(cell);
        return t.wait_for([&] { return asking(); });
    }
    // Lets the program run a while, looking at its output.
    void run_for(milliseconds how_long) {
        t.wait_for([] { return false; }, how_long);
    }
    bool farewell_shown() const { return t.contains(" Bye, bye ...  DATE: "); }

    // The pointer dragged with the button held, a report a millisecond: for `how_long`, and
    // until the terminal has read that mouse reporting is off (or the program ended, or 5000
    // reports went). `between` comes between the two (the terminal reading again, say).
    template <typename Between>
    void drag(milliseconds how_long, Between&& between) {
        int x = 0;
        const auto move = [&] {
            t.send("\x1b[<32;" + std::to_string(10 + x++ % 40) + ";10M");
            run_for(milliseconds(1));
        };
        for (const auto until = std::chrono::steady_clock::now() + how_long;
             std::chrono::steady_clock::now() < until;) {
            move();
        }
        between();
        while (t.mouse_mode() != 0 && !t.exited() && x < 5000) move();
    }
};

// The terminal as the shell had it: lines, echo and the signal keys back on.
void expect_modes_handed_back(const termios& m) {
    EXPECT_NE(m.c_lflag & ICANON, 0u);
    EXPECT_NE(m.c_lflag & ECHO, 0u);
    EXPECT_NE(m.c_lflag & ISIG, 0u);
}

// While the program is stopped (the modes as they are now) or after it ended.
void expect_handed_back(PtyTerminal& t) {
    EXPECT_FALSE(t.alternate_screen()) << t.screen_text();
    EXPECT_EQ(t.mouse_mode(), 0);
    EXPECT_TRUE(t.cursor_visible());
    expect_modes_handed_back(t.exited() ? t.modes_at_exit() : t.modes());
}

// The terminal as the game holds it: its keys come as bytes, none of them a signal. The cursor
// is hidden where the terminal can hide it.
void expect_taken_over(const PtyTerminal& t, bool hides_cursor = true) {
    EXPECT_TRUE(t.alternate_screen()) << t.screen_text();
    EXPECT_EQ(t.mouse_mode(), 2);
    EXPECT_EQ(t.cursor_visible(), !hides_cursor);
    const termios m = t.modes();
    EXPECT_EQ(m.c_lflag & ISIG, 0u);
    EXPECT_EQ(m.c_lflag & ICANON, 0u);
    EXPECT_EQ(m.c_lflag & ECHO, 0u);
    EXPECT_EQ(m.c_iflag & IXON, 0u);
}

// ---- the control keys

TEST(ControlKeys, AreOrdinaryKeysDuringATurn) {
    struct Case {
        const char* name;
        char byte;
    };
    const std::array<Case, 3> cases = {{{"Ctrl-C", 3}, {"Ctrl-\\", 28}, {"Ctrl-Z", 26}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        expect_taken_over(g.t);
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.send(std::string(1, c.byte));
        g.run_for(milliseconds(300));
        // Neither stopped nor ended: the turn goes on, and Escape still ends it as the game's
        // own stop.
        EXPECT_FALSE(g.t.program_stopped());
        ASSERT_FALSE(g.t.exited()) << g.t.screen_text();
        EXPECT_FALSE(g.asking());
        g.t.send("\x1b");
        EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
        expect_handed_back(g.t);
    }
}

TEST(ControlKeys, CtrlCAtTheQuestionEndsTheAnswerAsEscapeDoes) {
    // The prompt takes code 3 as it takes Escape: the answer is what was typed before it. "y"
    // plays another turn; nothing typed ends the game as its own stop, with the farewell.
    struct Case {
        const char* typed;
        bool another_turn;
    };
    const std::array<Case, 2> cases = {{{"y\x03", true}, {"\x03", false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.another_turn ? "another turn" : "the end");
        Job g;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
        g.t.send(c.typed);
        if (c.another_turn) {
            ASSERT_TRUE(g.t.wait_for([&] { return !g.asking() || g.t.exited(); }));
            ASSERT_FALSE(g.t.exited()) << g.t.screen_text();
            // The new turn can be won like any other.
            ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
            g.t.send("\r");
            EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        } else {
            EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        }
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
        expect_handed_back(g.t);
    }
}

// ---- the end

TEST(TheEnd, MouseReportsOnTheirWayNeverReachTheShell) {
    Job g;
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
    // The pointer moves with the button held, and the terminal reports every move until it has
    // read that reporting is off: here it takes a tenth of a second to get round to reading.
    g.t.stop_reading();
    g.t.send("\x1b");
    g.drag(milliseconds(100), [&] { g.t.resume_reading(); });
    EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
    EXPECT_EQ(g.t.typed_after_exit(), "");
    EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
    EXPECT_FALSE(g.t.contains("[<32;")) << g.t.screen_text();
}

TEST(TheEnd, NothingSentBeforeTheTerminalAnswersTheStatusRequestReachesTheShell) {
    // Over a slow line the terminal's answer to the request sent after reporting was switched
    // off comes late: what it sent before (reports, keys) is the game's, up to the answer. A
    // terminal that never answers holds the end up for a second at most.
    struct Case {
        const char* name;
        milliseconds answer_delay;  // negative: never
    };
    const std::array<Case, 2> cases = {
        {{"answers after half a second", milliseconds(500)}, {"never answers", milliseconds(-1)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        g.t.delay_answers(c.answer_delay);
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.send("\x1b");
        ASSERT_TRUE(g.t.wait_for([&] { return g.farewell_shown() && g.t.mouse_mode() == 0; }))
            << g.t.screen_text();
        const auto asked = std::chrono::steady_clock::now();
        while (!g.t.exited() && std::chrono::steady_clock::now() < asked + milliseconds(400)) {
            g.t.send("\x1b[<32;20;10Mx");
            g.run_for(milliseconds(10));
        }
        EXPECT_EQ(g.t.wait_exit(std::chrono::seconds(2)), 0) << g.t.screen_text();
        EXPECT_EQ(g.t.typed_after_exit(), "");
        expect_handed_back(g.t);
    }
}

// ---- a terminal too small for the board

TEST(SmallTerminal, ClicksOnTheNoticeAreNotClicksOnTheHiddenBoard) {
    const std::string recording = "/tmp/numblitz-e2e-notice-" + std::to_string(getpid()) + ".wav";
    Job g;
    g.args = {"--no-sound", "--record-sound=" + recording};
    g.t.resize(60, 20);
    g.t.print("$ numblitz\r\n");
    g.t.start_in_job(g.args);
    ASSERT_TRUE(g.t.wait_for([&] { return g.t.exited() || g.t.contains("Please enlarge"); }));
    ASSERT_FALSE(g.t.exited()) << g.t.screen_text();
    g.run_for(milliseconds(100));  // the first turn is on under the notice
    // Where the first rows of grid cells would stand, one terminal column to a PC cell: a left
    // click on each, with time between them for a buzz to end.
    for (int cell = 1; cell <= 12; ++cell) {
        g.t.click(cell_left(cell) + 1, cell_top(cell) + 1);
        g.run_for(milliseconds(60));
    }
    g.t.resize(80, 24);
    ASSERT_TRUE(g.t.wait_for([&] { return g.t.row_text(3).find("Target:") != std::string::npos; }))
        << g.t.screen_text();
    g.run_for(milliseconds(100));
    EXPECT_FALSE(g.asking()) << g.t.screen_text();
    EXPECT_EQ(g.box(16).find_first_not_of(' '), std::string::npos) << "a best time: " << g.box(16);
    g.t.send("\x1b");
    ASSERT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
    std::string error;
    const Recording r = read_wav(recording, error);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(find_bursts(r.samples, r.sample_rate).empty()) << "neither a buzz nor a tune";
    std::remove(recording.c_str());
}

// ---- signals

TEST(Signals, EverySignalThatWouldEndTheProcessHandsTheTerminalBack) {
    // A signal the process can go on after ends the session: exit code 128 + the signal, the
    // recording completed. After a crash the terminal is handed back, then the signal itself
    // ends the process.
    struct Case {
        const char* name;
        int signal;
        bool orderly;
    };
    const std::vector<Case> cases = {
        {"SIGPIPE", SIGPIPE, true},     {"SIGUSR1", SIGUSR1, true},
        {"SIGUSR2", SIGUSR2, true},     {"SIGALRM", SIGALRM, true},
        {"SIGXCPU", SIGXCPU, true},     {"SIGXFSZ", SIGXFSZ, true},
        {"SIGVTALRM", SIGVTALRM, true}, {"SIGPROF", SIGPROF, true},
        {"SIGIO", SIGIO, true},         {"SIGPWR", SIGPWR, true},
        {"SIGSTKFLT", SIGSTKFLT, true}, {"SIGRTMIN", SIGRTMIN, true},
        {"SIGRTMAX", SIGRTMAX, true},   {"SIGILL", SIGILL, false},
        {"SIGTRAP", SIGTRAP, false},    {"SIGSYS", SIGSYS, false},
        {"SIGABRT", SIGABRT, false},    {"SIGBUS", SIGBUS, false},
        {"SIGFPE", SIGFPE, false},
    };
    // The crashes leave no core files behind.
    const test::NoCoreFiles no_core_files;
    const std::string recording = "/tmp/numblitz-e2e-signal-" + std::to_string(getpid()) + ".wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        g.args = {"--no-sound", "--record-sound=" + recording};
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.signal(c.signal);
        EXPECT_EQ(g.t.wait_exit(), 128 + c.signal) << g.t.screen_text();
        expect_handed_back(g.t);
        if (c.orderly) {
            std::string error;
            read_wav(recording, error);
            EXPECT_EQ(error, "") << "the recording is complete";
        }
        std::remove(recording.c_str());
    }
}

// A crash at the question, with the hit tune recorded: the signal ends the process, and the
// recording's header is made true to what landed first.
TEST(Signals, ACrashLeavesTheRecordingWithATrueHeader) {
    const test::NoCoreFiles no_core_files;
    const std::string recording = "/tmp/numblitz-e2e-crash-" + std::to_string(getpid()) + ".wav";
    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        Job g;
        g.args = {"--no-sound", "--record-sound=" + recording};
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
        g.t.signal(signal);
        EXPECT_EQ(g.t.wait_exit(), 128 + signal) << g.t.screen_text();
        std::string error;
        const Recording r = read_wav(recording, error);
        EXPECT_EQ(error, "") << "the header is true";
        EXPECT_FALSE(find_bursts(r.samples, r.sample_rate).empty()) << "the hit tune landed";
        std::remove(recording.c_str());
    }
}

TEST(Signals, AStopDuringTheFarewellStillDecidesTheExitCode) {
    // The farewell is shown and the game is over; the terminal never answers the status
    // request, so the end waits its second for it. A stop that comes then means what it means
    // during the game.
    struct Case {
        const char* name;
        int signal;
        int exit_code;
    };
    const std::array<Case, 4> cases = {{{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                        {"SIGHUP", SIGHUP, 128 + SIGHUP},
                                        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
                                        {"SIGINT", SIGINT, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        g.t.delay_answers(milliseconds(-1));
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.send("\x1b");
        ASSERT_TRUE(g.t.wait_for([&] { return g.farewell_shown() && g.t.mouse_mode() == 0; }))
            << g.t.screen_text();
        g.t.signal(c.signal);
        EXPECT_EQ(g.t.wait_exit(), c.exit_code) << g.t.screen_text();
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
        expect_handed_back(g.t);
    }
}

TEST(Signals, ACrashRightAfterSomethingIsSwitchedOnLeavesNothingOn) {
    // The crash comes right after the write that switches it on returns, before the program
    // does anything else: what the handler writes undoes it all the same.
    struct Case {
        const char* name;
        std::string_view switched_on;
    };
    const std::array<Case, 2> cases = {
        {{"the alternate screen", "\x1b[?1049h"}, {"mouse reporting", "\x1b[?1002h"}}};
    const test::NoCoreFiles no_core_files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyTerminal t(80, 24);
        t.print("$ numblitz\r\n");
        t.trace_from_start();
        t.start({});
        ASSERT_TRUE(t.signal_after_write(c.switched_on, SIGABRT));
        EXPECT_EQ(t.wait_exit(), 128 + SIGABRT) << t.screen_text();
        EXPECT_FALSE(t.alternate_screen()) << t.screen_text();
        EXPECT_EQ(t.mouse_mode(), 0);
        EXPECT_TRUE(t.cursor_visible());
        expect_modes_handed_back(t.modes());
    }
}

TEST(Signals, ACrashLeavesNothingTheTerminalSentForTheShell) {
    // The terminal is slow to read what the game writes: when the crash comes, it is still
    // reporting the pointer's moves, and a key is typed meanwhile. The hand-back drains them up
    // to the status answer, as the game's own end does.
    struct Case {
        const char* name;
        int signal;
    };
    const std::array<Case, 5> cases = {{{"SIGSEGV", SIGSEGV},
                                        {"SIGBUS", SIGBUS},
                                        {"SIGABRT", SIGABRT},
                                        {"SIGILL", SIGILL},
                                        {"SIGFPE", SIGFPE}}};
    const test::NoCoreFiles no_core_files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.stop_reading();
        g.t.signal(c.signal);
        g.drag(milliseconds(100), [&] {
            g.t.send("n");
            g.t.resume_reading();
        });
        EXPECT_EQ(g.t.wait_exit(), 128 + c.signal) << g.t.screen_text();
        EXPECT_EQ(g.t.typed_after_exit(), "");
        expect_handed_back(g.t);
    }
}

TEST(Signals, TheBreakKeyRightAfterTheStatusAnswerStillEndsWith255) {
    // The farewell is shown and the terminal answers the status requests; from then on the
    // process only ends. Ctrl-C typed with an answer, still read as a byte, is the break key;
    // SIGINT sent over and over until the process is gone never takes its default action.
    struct Case {
        const char* name;
        const char* typed;  // with the answer
        bool keeps_signalling;
    };
    const std::array<Case, 2> cases = {{{"Ctrl-C typed with the answer", "\x03", false},
                                        {"SIGINT over and over from the answer on", "", true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        g.t.type_with_status_answer(c.typed);
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.t.send("\x1b");
        ASSERT_TRUE(g.t.wait_for([&] {
            return g.t.exited() || (g.farewell_shown() && g.t.status_answers() > 0);
        })) << g.t.screen_text();
        if (c.keeps_signalling) {
            // The terminal goes on answering meanwhile.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (kill(g.t.program_pid(), SIGINT) == 0 &&
                   std::chrono::steady_clock::now() < until) {
                g.t.show_output(g.t.read_output());
                usleep(20);
            }
        }
        EXPECT_EQ(g.t.wait_exit(), 255) << g.t.screen_text();
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
        EXPECT_EQ(g.t.typed_after_exit(), "");
        expect_handed_back(g.t);
    }
}

// ---- suspend and resume

// Every cell of the terminal, for comparing whole pictures.
std::vector<TermCell> picture_of(const PtyTerminal& t) {
    std::vector<TermCell> cells;
    for (int r = 0; r < t.rows(); ++r) {
        for (int c = 0; c < t.columns(); ++c) cells.push_back(t.cell(c, r));
    }
    return cells;
}

// The second half of a wide character shows in the first half's colours, whatever libvterm
// keeps for it.
constexpr char32_t SECOND_HALF = static_cast<char32_t>(-1);

bool same_cell(const TermCell& a, const TermCell& b) {
    if (a.ch == SECOND_HALF || b.ch == SECOND_HALF) return a.ch == b.ch;
    return a.ch == b.ch && a.width == b.width && a.fg == b.fg && a.bg == b.bg && a.bold == b.bold;
}

// The terminal cells of the time box's interior (PC columns 31-39 of row 12, 1-based).
bool in_time_box(int column, int row) {
    return row == 11 && column >= 60 && column < 78;
}

// The cells that differ from `before`, leaving out the time box when it runs.
std::string differences(const PtyTerminal& t, const std::vector<TermCell>& before, bool time_runs) {
    std::string out;
    const std::vector<TermCell> now = picture_of(t);
    for (std::size_t i = 0; i < now.size(); ++i) {
        const int column = static_cast<int>(i) % t.columns();
        const int row = static_cast<int>(i) / t.columns();
        if (time_runs && in_time_box(column, row)) continue;
        if (!same_cell(now[i], before[i])) {
            out += " (" + std::to_string(column) + "," + std::to_string(row) + ")";
        }
    }
    return out;
}

TEST(Suspend, HandsTheTerminalBackAndTakesItOverWithTheWholePictureAgain) {
    // At the question the picture stands still; during a turn the time box runs on (the clock
    // keeps running while the process is stopped) and must still read as a time.
    for (const ColourTerminal& d : every_colour_depth()) {
        for (const bool at_the_question : {true, false}) {
            SCOPED_TRACE(std::string(d.name) +
                         (at_the_question ? ", at the question" : ", during a turn"));
            Job g;
            g.env = d.env;
            ASSERT_TRUE(g.start()) << g.t.screen_text();
            if (at_the_question) {
                ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
            } else {
                ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
            }
            g.run_for(milliseconds(100));
            const std::vector<TermCell> before = picture_of(g.t);

            g.t.signal(SIGTSTP);
            ASSERT_TRUE(
                g.t.wait_for([&] { return g.t.program_stopped(); }, std::chrono::seconds(5)));
            g.run_for(milliseconds(50));
            expect_handed_back(g.t);
            EXPECT_EQ(g.t.row_text(0), "$ numblitz") << g.t.screen_text();
            // Meanwhile the shell writes its lines, and another full-screen program scribbles on
            // the alternate screen and leaves it so.
            g.t.print("\r\n[1]+  Stopped  numblitz\r\n$ ");
            g.t.print("\x1b[?1049h\x1b[41m");
            for (int r = 0; r < 24; ++r)
                g.t.print("\x1b[" + std::to_string(r + 1) + ";1H" + std::string(80, '7'));
            g.t.print("\x1b[0m\x1b[?1049l");
            g.run_for(milliseconds(100));
            EXPECT_TRUE(g.t.program_stopped());

            g.t.signal(SIGCONT);
            EXPECT_TRUE(g.t.wait_for(
                [&] {
                    return g.t.alternate_screen() &&
                           differences(g.t, before, !at_the_question).empty();
                },
                std::chrono::seconds(5)))
                << differences(g.t, before, !at_the_question) << g.t.screen_text();
            g.run_for(milliseconds(100));
            EXPECT_EQ(differences(g.t, before, !at_the_question), "") << g.t.screen_text();
            expect_taken_over(g.t, d.hides_cursor);
            if (!at_the_question) {
                // Whole seconds, a point, two decimals, and blanks after them.
                const std::string time = g.box(12);
                const std::size_t point = time.find('.');
                EXPECT_TRUE(point != std::string::npos && point > 0 &&
                            time.find_first_not_of("0123456789") == point &&
                            time.find_first_not_of("0123456789", point + 1) == point + 3 &&
                            time.find_first_not_of(' ', point + 3) == std::string::npos)
                    << "time box: " << time;
            }
            // The game goes on as before.
            g.t.send(at_the_question ? "\r" : "\x1b");
            EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
            EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
            EXPECT_EQ(g.t.row_text(0), "$ numblitz") << g.t.screen_text();
            expect_handed_back(g.t);
        }
    }
}

TEST(Suspend, WithoutAnAlternateScreenTheBoardGoesAndComesBack) {
    // The board stands on the terminal's only screen: a suspend clears it, as the end does, so
    // the shell's lines do not stand on it; fg draws it whole again.
    const std::vector<std::map<std::string, std::string>> terminals = {
        {{"TERM", "linux"}}, {{"TERM", "screen"}, {"STY", "1.pts-0.host"}}};
    for (const auto& env : terminals) {
        SCOPED_TRACE(env.at("TERM"));
        Job g;
        g.env = env;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
        g.t.signal(SIGTSTP);
        ASSERT_TRUE(g.t.wait_for([&] { return g.t.program_stopped(); }, std::chrono::seconds(5)));
        g.run_for(milliseconds(50));
        EXPECT_FALSE(g.t.contains("Target:")) << g.t.screen_text();
        EXPECT_FALSE(g.t.contains("y/n?")) << g.t.screen_text();
        EXPECT_EQ(g.t.mouse_mode(), 0);
        g.t.print("\r\n[1]+  Stopped  numblitz\r\n$ fg\r\n");
        g.t.signal(SIGCONT);
        EXPECT_TRUE(g.t.wait_for(
            [&] { return g.asking() && g.t.row_text(3).find("Target:") != std::string::npos; },
            std::chrono::seconds(5)))
            << g.t.screen_text();
        g.run_for(milliseconds(100));
        EXPECT_FALSE(g.t.contains("Stopped")) << g.t.screen_text();
        g.t.send("\r");
        EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
    }
}

TEST(Suspend, EveryContinueTakesTheTerminalOverAgainFromAShellThatTookItBack) {
    // Under a shell with job control: whenever the game stops, the shell takes the terminal
    // back with its own modes (line editing, echo, the signal keys). A stop from outside
    // (SIGSTOP) gives the game no chance to hand anything back; on "fg" it sets everything
    // again. Meanwhile the terminal may have been reset (mouse reporting off, the normal
    // screen), or the game continued from outside while the shell keeps the terminal: then it
    // waits, stopped, until it is in the foreground, without drawing on the shell's screen.
    struct Case {
        const char* name;
        int stop;
        bool reset_meanwhile;
        bool continued_in_the_background;
    };
    const std::array<Case, 4> cases = {{
        {"SIGSTOP", SIGSTOP, false, false},
        {"SIGSTOP, the terminal reset meanwhile", SIGSTOP, true, false},
        {"SIGSTOP, continued in the background first", SIGSTOP, true, true},
        {"SIGTSTP, the terminal reset meanwhile", SIGTSTP, true, false},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        g.t.take_terminal_at_stops();
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        g.run_for(milliseconds(100));

        g.t.signal(c.stop);
        ASSERT_TRUE(g.t.wait_for(
            [&] { return g.t.program_stopped() && (g.t.modes().c_lflag & ICANON) != 0; },
            std::chrono::seconds(5)));
        expect_modes_handed_back(g.t.modes());
        if (c.reset_meanwhile) g.t.print("\x1b[?1006l\x1b[?1002l\x1b[?1049l");
        g.t.print("\r\n[1]+  Stopped  numblitz\r\n$ ");
        if (c.continued_in_the_background) {
            g.t.signal(SIGCONT);
            g.run_for(milliseconds(300));
            EXPECT_TRUE(g.t.program_stopped());
            EXPECT_FALSE(g.t.alternate_screen()) << g.t.screen_text();
            EXPECT_FALSE(g.t.contains("Target:")) << g.t.screen_text();
            expect_modes_handed_back(g.t.modes());
        }
        g.t.print("fg\r\n");
        g.t.continue_in_foreground();
        EXPECT_TRUE(g.t.wait_for(
            [&] {
                return g.t.alternate_screen() && g.t.mouse_mode() == 2 &&
                       g.t.row_text(3).find("Target:") != std::string::npos;
            },
            std::chrono::seconds(5)))
            << g.t.screen_text();
        g.run_for(milliseconds(100));
        expect_taken_over(g.t);
        EXPECT_FALSE(g.t.contains("Stopped")) << g.t.screen_text();

        // Ctrl-C is a key, not a signal: the turn goes on, and clicks count.
        g.t.send("\x03");
        g.run_for(milliseconds(300));
        ASSERT_FALSE(g.t.exited()) << g.t.screen_text();
        ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
        g.t.send("\r");
        EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
        EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
        EXPECT_EQ(g.t.row_text(0), "$ numblitz") << g.t.screen_text();
        if (!c.reset_meanwhile) {
            // The last screen below the shell's line, as after a game that was never stopped.
            EXPECT_EQ(farewell_fault(g.t.row_text(6)), "") << g.t.screen_text();
            EXPECT_EQ(g.t.cursor_row(), 7) << g.t.screen_text();
        }
        expect_handed_back(g.t);
    }
}

// ---- a terminal that stops reading

TEST(StuckTerminal, ATerminalThatStopsReadingCannotKeepTheProcessFromEnding) {
    struct Case {
        const char* name;
        int signal;
        int exit_code;
    };
    const std::array<Case, 4> cases = {{{"SIGTERM", SIGTERM, 128 + SIGTERM},
                                        {"SIGHUP", SIGHUP, 128 + SIGHUP},
                                        {"SIGINT, the break key", SIGINT, 255},
                                        {"SIGQUIT, the break key", SIGQUIT, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job g;
        ASSERT_TRUE(g.start()) << g.t.screen_text();
        ASSERT_NE(g.target_cell(), 0) << g.t.screen_text();
        // Nothing more is read of the program's output, and every resize makes it draw the
        // whole picture again: its writes soon find the terminal's buffers full.
        g.t.stop_reading();
        for (int i = 0; i < 40; ++i) {
            g.t.resize(i % 2 == 0 ? 81 : 80, 24);
            g.run_for(milliseconds(10));
        }
        g.t.signal(c.signal);
        EXPECT_EQ(g.t.wait_exit(std::chrono::seconds(1)), c.exit_code);
    }
}

// ---- a file size limit

TEST(FileSizeLimit, ASmallLimitLetsTheGamePlayAndEnd) {
    // The terminal's output goes to the terminal, and the sound device's own files (its shared
    // memory) are its business: with no recording nothing the game writes meets the limit.
    Job g;
    g.t.limit_file_size(1024);
    ASSERT_TRUE(g.start()) << g.t.screen_text();
    ASSERT_TRUE(g.hit_and_wait_for_question()) << g.t.screen_text();
    g.t.send("\r");
    EXPECT_EQ(g.t.wait_exit(), 0) << g.t.screen_text();
    EXPECT_TRUE(g.farewell_shown()) << g.t.screen_text();
    EXPECT_FALSE(g.t.contains("numblitz:")) << g.t.screen_text();
    expect_handed_back(g.t);
}

}  // namespace
}  // namespace nb::test
