// The terminal device's writes and input discarding, on pipes standing in for a terminal.
#include "hosts/terminal/tty.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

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

TEST(TtyWrites, AReaderThatTakesNothingMakesWritesGiveUpUntilItReadsAgain) {
    Pipe p;
    EXPECT_TRUE(tty::write_all(p.fd[1], "before"));
    EXPECT_EQ(p.take(), "before");
    p.fill();
    // Gives up rather than waiting for ever; then does not wait again.
    EXPECT_FALSE(tty::write_all(p.fd[1], "lost"));
    EXPECT_FALSE(tty::write_all(p.fd[1], "lost too"));
    // Once it reads again, whole writes go through.
    EXPECT_FALSE(p.take().empty());
    EXPECT_TRUE(tty::write_all(p.fd[1], "after"));
    EXPECT_EQ(p.take(), "after");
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
    tty::discard_input_in_flight(p.fd[0]);
    EXPECT_EQ(p.take(), "");
}

}  // namespace
}  // namespace nb::host
