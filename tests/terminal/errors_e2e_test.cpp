// The binary's own errors: each one is a clear line on standard error and an exit code that says
// something went wrong; nothing typed reaches the terminal as a control sequence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_terminal.hpp"

namespace nb::test {
namespace {

struct Outcome {
    int exit_code = -1;
    std::string err;
};

// Runs the binary with standard input from /dev/null, standard output into `out_path` and
// standard error taken.
Outcome run_with_output_to(const std::string& out_path, const std::vector<std::string>& args) {
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err_pipe[1], 2);
        std::vector<char*> argv{const_cast<char*>(NUMBLITZ_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(NUMBLITZ_BINARY, argv.data());
        _exit(127);
    }
    close(err_pipe[1]);
    Outcome o;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(err_pipe[0], buffer, sizeof buffer)) > 0) {
        o.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

TEST(Errors, OutputToAFullDeviceFails) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/?"}, {"--version"}, {"/x"}}) {
        SCOPED_TRACE(args.front());
        const Outcome o = run_with_output_to("/dev/full", args);
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(o.err, "numblitz: cannot write standard output: No space left on device\n");
    }
}

TEST(Errors, BadOptionsAreUsageErrorsShownEscaped) {
    struct Case {
        const char* option;
        const char* message;
    };
    for (const Case& c : {
             Case{"--record-sound=",
                  "numblitz: --record-sound takes the name of a file to write\n"},
             Case{"--times=", "numblitz: --times takes the name of a file to write\n"},
             Case{"--free-memory=\x1b]0;owned\x07",
                  "numblitz: --free-memory takes a number of bytes from 0 to 4294967295, not "
                  "\"\\x1B]0;owned\\x07\"\n"},
             // An option that takes no value refuses one (it started the game).
             Case{"--window=1", "numblitz: --window takes no value\n"},
             Case{"--sound=yes", "numblitz: --sound takes no value\n"},
             // One whose value is the next word, and there is none.
             Case{"--times", "numblitz: --times takes the name of a file to write\n"},
         }) {
        SCOPED_TRACE(c.option);
        const Outcome o = run_with_output_to("/dev/null", {c.option});
        EXPECT_EQ(o.exit_code, 2);
        EXPECT_EQ(o.err, c.message);
    }
}

// Starts the binary in the terminal through the shell, after `setup` (such as a ulimit).
void start_through_shell(PtyTerminal& t, const std::string& setup,
                         const std::vector<std::string>& args) {
    std::vector<std::string> sh_args{"-c", setup + "; exec \"$0\" \"$@\"", NUMBLITZ_BINARY};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    t.start_program("/bin/sh", sh_args);
}

// Ends a game that started all the same, so that a fault shows as a wrong exit, not a hang.
int exit_code_of(PtyTerminal& t) {
    t.wait_for(
        [&] { return t.exited() || t.doubled_text(3).find("Target:") != std::string::npos; });
    if (!t.exited()) t.send("\x1b");
    return t.wait_exit();
}

TEST(Errors, ARecordingThatCannotBeWrittenStopsBeforeTheGame) {
    const std::string limited = (std::filesystem::temp_directory_path() /
                                 ("numblitz-" + std::to_string(getpid()) + "-limited.wav"))
                                    .string();
    struct Case {
        const char* setup;
        std::string path;
        const char* reason;
    };
    for (const Case& c : {
             Case{"true", "/nonexistent-numblitz-dir/sound.wav", "No such file or directory"},
             // A file size limit: the write fails (no SIGXFSZ ends the process).
             Case{"ulimit -f 0", limited, "File too large"},
         }) {
        SCOPED_TRACE(c.path);
        PtyTerminal t(132, 24);
        start_through_shell(t, c.setup, {"--record-sound=" + c.path});
        EXPECT_EQ(exit_code_of(t), 1) << t.screen_text();
        EXPECT_TRUE(t.contains("numblitz: cannot write " + c.path + ": " + c.reason))
            << t.screen_text();
        EXPECT_FALSE(t.alternate_screen());
    }
    std::remove(limited.c_str());
}

// A recording's header is written again at the end: a FIFO (which would have held up the start
// waiting for a reader), a directory or a device other than /dev/null is refused at once, in
// one line, exit code 2, before the game. A new file, a regular one and /dev/null are taken.
TEST(Errors, ARecordingThatCouldNeverBeCompletedIsRefusedAtOnce) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("numblitz-" + std::to_string(getpid()) + "-recordings");
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string regular = (dir / "regular.wav").string();
    std::fclose(std::fopen(regular.c_str(), "w"));
    struct Case {
        std::string path;
        const char* kind;  // nullptr: the game plays
    };
    for (const Case& c : {
             Case{fifo, "a FIFO"},
             Case{dir.string(), "a directory"},
             Case{"/dev/zero", "a device"},
             Case{"/dev/null", nullptr},
             Case{regular, nullptr},
             Case{(dir / "new.wav").string(), nullptr},
         }) {
        SCOPED_TRACE(c.path);
        // Wide enough for the line; the game's board wants 80 columns.
        PtyTerminal t(c.kind == nullptr ? 80 : 200, 24);
        start_through_shell(t, "true", {"--no-sound", "--record-sound=" + c.path});
        if (c.kind == nullptr) {
            // The game's screen, then Escape.
            ASSERT_TRUE(t.wait_for([&] { return t.exited() || t.alternate_screen(); }));
            EXPECT_FALSE(t.exited()) << t.screen_text();
            t.send("\x1b");
            EXPECT_EQ(t.wait_exit(), 0) << t.screen_text();
            EXPECT_FALSE(t.contains("numblitz:")) << t.screen_text();
            EXPECT_TRUE(c.path == "/dev/null" || std::filesystem::file_size(c.path) >= 44);
            continue;
        }
        EXPECT_TRUE(t.wait_for([&] { return t.exited(); }, std::chrono::seconds(5)))
            << t.screen_text();
        EXPECT_EQ(t.wait_exit(), 2) << t.screen_text();
        const std::string line = "numblitz: --record-sound takes a regular file or a new one; \"" +
                                 c.path + "\" is " + c.kind;
        EXPECT_EQ(t.row_text(0), line) << t.screen_text();
        EXPECT_EQ(t.row_text(1), "") << t.screen_text();
        EXPECT_FALSE(t.alternate_screen());
    }
    std::filesystem::remove_all(dir);
}

TEST(Errors, AnUnknownTermGetsAHintBesidesTheNoMouseStop) {
    struct Case {
        std::string setup;
        const char* hint;
    };
    for (const Case& c : {
             Case{"export TERM='no-such-terminal\x1b[31m'",
                  "numblitz: terminfo does not know TERM \"no-such-terminal\\x1B[31m\"; set TERM "
                  "to the terminal's type to play"},
             Case{"unset TERM", "numblitz: TERM is not set; set it to the terminal's type to play"},
         }) {
        SCOPED_TRACE(c.hint);
        PtyTerminal t(132, 24);
        start_through_shell(t, c.setup, {});
        EXPECT_EQ(exit_code_of(t), 0) << t.screen_text();
        EXPECT_TRUE(t.contains("hardware/driver not installed")) << t.screen_text();
        EXPECT_TRUE(t.contains(c.hint)) << t.screen_text();
        EXPECT_FALSE(t.contains("\x1b")) << t.screen_text();
        EXPECT_EQ(t.cell(0, 0).fg, -1);  // no red from the escape sequence
    }
}

}  // namespace
}  // namespace nb::test
