// The binary's own errors: each one is a clear line on standard error and an exit code that says
// something went wrong; nothing typed reaches the terminal as a control sequence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
             Case{"true", "/dev/full", "No space left on device"},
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
