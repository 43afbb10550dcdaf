// The terminal device's writes and input discarding, on pipes standing in for a terminal.
#include "hosts/terminal/tty.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nb::host {
namespace {

// A pipe whose write end does not block, as the host's own description of the terminal.
struct Pipe {
    std::array<int, 2> fd{-1, -1};
    Pipe() { EXPECT_EQ(pipe2(fd.data(), O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        close(fd[0]);
        close(fd[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    // Fills it as a terminal that has stopped reading is filled.
    void fill() {
        const std::string block(4096, 'x');
        while (write(fd[1], block.data(), block.size()) > 0) {
        }
        while (write(fd[1], block.data(), 1) > 0) {
        }
    }
    std::string take() {
        std::string out;
        std::array<char, 4096> buffer{};
        ssize_t n = 0;
        while ((n = read(fd[0], buffer.data(), buffer.size())) > 0) {
            out.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return out;
    }
};

// Runs `check` in a child process (the signal handlers and their state are the process's own),
// giving up on it after a few seconds; whether it passed.
bool in_child(bool (*check)()) {
    const pid_t child = fork();
    if (child == 0) _exit(check() ? 0 : 1);
    int status = 0;
    for (int waited_ms = 0; waitpid(child, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms > 5000) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        usleep(10'000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TtyWrites, OnceTheProcessIsToEndAReaderThatTakesNothingIsGivenUp) {
    EXPECT_TRUE(in_child([] {
        Pipe p;
        tty::install_signal_handlers(-1);
        raise(SIGTERM);
        if (tty::take_signals().terminate != SIGTERM) return false;
        p.fill();
        // Gives up rather than waiting for ever; then does not wait again.
        if (tty::write_all(p.fd[1], "lost") || tty::write_all(p.fd[1], "lost too")) return false;
        // Once it reads again, whole writes go through.
        if (p.take().empty() || !tty::write_all(p.fd[1], "after")) return false;
        return p.take() == "after";
    }));
}

TEST(TtyWrites, AWriteLargerThanTheBufferGoesThroughWhileTheReaderKeepsUp) {
    // The reader takes what is there whenever the writer waits: a single write of several times
    // the pipe's buffer arrives whole and in order.
    Pipe p;
    std::string big;
    for (int i = 0; i < 300'000; ++i) big += static_cast<char>('a' + i % 26);
    const pid_t reader = fork();
    if (reader == 0) {
        close(p.fd[1]);
        fcntl(p.fd[0], F_SETFL, 0);
        std::array<char, 4096> buffer{};
        std::size_t total = 0;
        ssize_t n = 0;
        while ((n = read(p.fd[0], buffer.data(), buffer.size())) > 0) {
            total += static_cast<std::size_t>(n);
        }
        _exit(total == 300'000 ? 0 : 1);
    }
    EXPECT_TRUE(tty::write_all(p.fd[1], big));
    close(p.fd[1]);
    p.fd[1] = -1;
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TtyInput, WhatHasArrivedIsDiscarded) {
    Pipe p;
    const std::string reports = "\x1b[<32;10;10M\x1b[<32;11;10M";
    ASSERT_EQ(write(p.fd[1], reports.data(), reports.size()), static_cast<ssize_t>(reports.size()));
    EXPECT_FALSE(tty::discard_input_in_flight(p.fd[0], false));
    EXPECT_EQ(p.take(), "");
}

TEST(TtyInput, AfterTheStatusRequestEverythingUntilTheAnswerIsDiscarded) {
    // The terminal's output arrives in pieces, a moment apart; the answer is looked for across
    // them, and only the answer ends the wait (a terminal that goes away ends it too).
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool answered;  // else the terminal goes away after the pieces
    };
    const std::vector<Case> cases = {
        {"reports, then the answer", {"\x1b[<32;10;10M", "\x1b[<32;11;10Mab\x1b[0n"}, true},
        {"the answer cut in two", {"\x1b[<32;10;10M\x1b[", "0n"}, true},
        {"a fault reported", {"x\x1b[3n"}, true},
        {"no answer, the terminal gone", {"\x1b[<32;10;10M\x1b[0", "x"}, false},
        {"a cursor report is no answer", {"\x1b[12;1R\x1b[1n"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe p;
        fcntl(p.fd[0], F_SETFL, 0);  // reads block, as a terminal's do
        std::thread terminal([&] {
            for (const std::string& piece : c.pieces) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ASSERT_EQ(write(p.fd[1], piece.data(), piece.size()),
                          static_cast<ssize_t>(piece.size()));
            }
            if (!c.answered) {
                close(p.fd[1]);
                p.fd[1] = -1;
            }
        });
        EXPECT_EQ(tty::discard_input_in_flight(p.fd[0], true), c.answered);
        terminal.join();
    }
}

}  // namespace
}  // namespace nb::host
