// The floor of the benchmarks' timing figures: the least a program can do that waits for the
// terminal as the game does and shows a running time box. It puts its terminal in raw mode and
// waits in ppoll(2) on it and on a pipe of its own (as the game waits on the terminal and its
// signal pipe), with a timeout at the real-time clock's next second hundredth (50 times a
// second, when the game's time box changes), and reads CLOCK_MONOTONIC each time it wakes. At
// each timeout it writes 4 bytes to the terminal (a step back and a digit, about what one change
// of the game's time box takes), without blocking. Whatever it reads from the terminal it logs to
// the trace file, one line a read:
//
//     read CLOCK_US BYTES     CLOCK_US: the clock reading on waking, in µs
//
// It ends at a 'q' from the terminal (a mouse report has none), or when the terminal goes.
// With `odd` it wakes at the odd hundredths instead, halfway between the game's wake-ups: beside
// the game in a CPU measurement the two then never wake at the same moment, so neither waits for
// the other or finds the other's work in the processor's caches.
//
//     numblitz_wake_floor TRACE_FILE [odd]
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

// The wait until the time of day next reaches a second hundredth (`odd`: an odd one).
timespec to_next_change(bool odd) {
    constexpr long HUNDREDTH_NS = 10'000'000;
    constexpr long TWO_HUNDREDTHS_NS = 2 * HUNDREDTH_NS;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    const long from_even = t.tv_nsec % TWO_HUNDREDTHS_NS;
    if (!odd) return {0, TWO_HUNDREDTHS_NS - from_even};
    return {0, from_even < HUNDREDTH_NS ? HUNDREDTH_NS - from_even
                                        : TWO_HUNDREDTHS_NS + HUNDREDTH_NS - from_even};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "odd") != 0)) {
        std::fputs("usage: numblitz_wake_floor TRACE_FILE [odd]\n", stderr);
        return 2;
    }
    const bool odd = argc == 3;
    const int trace = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (trace < 0) {
        std::fprintf(stderr, "numblitz_wake_floor: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    std::array<int, 2> pipe_fds{};
    if (::pipe2(pipe_fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("numblitz_wake_floor: pipe");
        return 1;
    }
    // The terminal is one open file for reading and writing: reads come only after ppoll says
    // there is something, and a write that finds no room is dropped, as the game's are.
    fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {pipe_fds[0], POLLIN, 0}}};
    std::array<char, 4096> buffer{};
    char digit = '0';
    for (;;) {
        const timespec timeout = to_next_change(odd);
        const int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
        const std::uint64_t woke_us = monotonic_us();
        if (ready < 0 && errno != EINTR) return 1;
        if (ready == 0) {
            digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
            const char change[4] = {'\x1b', '[', 'D', digit};
            if (::write(STDOUT_FILENO, change, sizeof change) < 0 && errno != EAGAIN) return 1;
            continue;
        }
        if (ready < 0 || fds[0].revents == 0) continue;
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n <= 0) return 0;  // the terminal went
        const std::string line = "read " + std::to_string(woke_us) + " " + std::to_string(n) + "\n";
        if (::write(trace, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
        if (std::memchr(buffer.data(), 'q', static_cast<std::size_t>(n)) != nullptr) return 0;
    }
}
