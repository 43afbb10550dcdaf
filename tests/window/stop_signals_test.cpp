// The stops every front end answers, in child processes (the handlers and their state are the
// process's own): what each signal means, the wake-up, the end in the handler when the process
// cannot go on, and the dispositions put back.
#include "session/stop_signals.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "support/no_core_files.hpp"

namespace nb::host {
namespace {

// Runs `child` in a child process, giving up on it after a few seconds; its wait status.
int status_of(const std::function<int()>& child) {
    const pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    for (int waited_ms = 0; waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms > 5000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10'000);
    }
    return status;
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// The hand-back's mark, on a pipe the parent reads after the child has ended.
int mark_fd = -1;
void mark_handed_back() {
    [[maybe_unused]] const ssize_t n = write(mark_fd, "H", 1);
}

TEST(StopSignals, EachSignalIsTheBreakKeyOrTheEndOfTheSession) {
    struct Case {
        const char* name;
        int signal;
        bool break_key;
    };
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, true},        {"SIGQUIT", SIGQUIT, true},
        {"SIGTERM", SIGTERM, false},     {"SIGHUP", SIGHUP, false},
        {"SIGPIPE", SIGPIPE, false},     {"SIGUSR1", SIGUSR1, false},
        {"SIGALRM", SIGALRM, false},     {"SIGXFSZ", SIGXFSZ, false},
        {"SIGRTMIN", SIGRTMIN, false},   {"SIGRTMAX", SIGRTMAX, false},
        {"SIGSTKFLT", SIGSTKFLT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int status = status_of([&c] {
            stop_signals::install(nullptr);
            if (readable(stop_signals::wake_fd())) return 10;
            raise(c.signal);
            if (!readable(stop_signals::wake_fd())) return 11;  // a wait wakes
            const stop_signals::Stops first = stop_signals::take();
            if (readable(stop_signals::wake_fd())) return 12;
            if (first.break_key != c.break_key) return 13;
            if (first.end_signal != (c.break_key ? 0 : c.signal)) return 14;
            if (stop_signals::ending() == c.break_key) return 15;
            // The break key is taken once; the end stays.
            const stop_signals::Stops second = stop_signals::take();
            if (second.break_key || second.end_signal != first.end_signal) return 16;
            // Taken or not, the stop decides the exit code at the end.
            if (stop_signals::exit_code_at_end(3) != (c.break_key ? 255 : 128 + c.signal)) {
                return 17;
            }
            return 0;
        });
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST(StopSignals, TheProcessEndsInTheHandlerAfterTheHandBack) {
    // A second request to end: the front end is not getting round to the first. A crash: the
    // signal itself ends the process.
    struct Case {
        const char* name;
        std::function<void()> send;
        bool exits;  // with 128 + the signal; otherwise killed by it
        int signal;
    };
    const std::vector<Case> cases = {
        {"SIGTERM twice",
         [] {
             raise(SIGTERM);
             raise(SIGTERM);
         },
         true, SIGTERM},
        {"SIGHUP, then SIGUSR1",
         [] {
             raise(SIGHUP);
             raise(SIGUSR1);
         },
         true, SIGUSR1},
        {"SIGABRT", [] { raise(SIGABRT); }, false, SIGABRT},
        {"SIGFPE", [] { raise(SIGFPE); }, false, SIGFPE},
    };
    // The crashes leave no core files behind.
    const test::NoCoreFiles no_core_files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int marks[2];
        ASSERT_EQ(pipe(marks), 0);
        const int status = status_of([&] {
            close(marks[0]);
            mark_fd = marks[1];
            stop_signals::install(mark_handed_back);
            c.send();
            return 0;
        });
        close(marks[1]);
        char mark = 0;
        EXPECT_EQ(read(marks[0], &mark, 1), 1) << "no hand-back";
        close(marks[0]);
        if (c.exits) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
    }
}

TEST(StopSignals, RemovePutsBackTheDispositionsFound) {
    // nohup's ignored SIGHUP stays ignored after the session; a signal with a handler of its own
    // gets it back; the others their defaults.
    const int status = status_of([] {
        signal(SIGHUP, SIG_IGN);
        static volatile sig_atomic_t own = 0;
        signal(SIGUSR2, [](int) { own = 1; });
        stop_signals::install(nullptr);
        stop_signals::install(nullptr);  // a second session in the same process
        stop_signals::remove();
        struct sigaction a {};
        sigaction(SIGHUP, nullptr, &a);
        if (a.sa_handler != SIG_IGN) return 20;
        raise(SIGUSR2);
        if (own != 1) return 21;
        sigaction(SIGTERM, nullptr, &a);
        if (a.sa_handler != SIG_DFL) return 22;
        sigaction(SIGRTMIN, nullptr, &a);
        if (a.sa_handler != SIG_DFL) return 23;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace nb::host
