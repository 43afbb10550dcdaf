// Standard output on Linux: written as the reader takes it, waited for with poll, so that a stop
// (whose handler wakes the wait) bounds the wait.
#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "app/standard_output.hpp"
#include "session/stop_signals.hpp"

namespace nb::app {

namespace {

// Once a stop has come the process is ending: standard output that takes nothing for this long
// (a full pipe nobody reads) is given up.
constexpr long STALL_MS = 250;
// At most what a pipe takes at once when it has room: a write after the wait for room never
// waits itself.
constexpr std::size_t PIECE = PIPE_BUF;

bool stopped() {
    return host::stop_signals::ending() || host::stop_signals::break_came();
}

long ms_since(std::chrono::steady_clock::time_point then) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - then)
                                 .count());
}

}  // namespace

Written write_whole(std::string_view text) {
    auto progress = std::chrono::steady_clock::now();
    while (!text.empty()) {
        const bool bounded = stopped();
        const long left = bounded ? STALL_MS - ms_since(progress) : -1;
        if (bounded && left <= 0) return Written::given_up;
        std::array<pollfd, 2> wait = {
            {{STDOUT_FILENO, POLLOUT, 0}, {host::stop_signals::wake_fd(), POLLIN, 0}}};
        const int ready = ::poll(wait.data(), wait.size(), static_cast<int>(left));
        if (ready < 0 && errno != EINTR) return Written::failed;
        if (ready <= 0) continue;
        if (wait[0].revents == 0) {
            // Only the wake-up: a stop, seen at the top; anything else is emptied from the pipe.
            if (!stopped()) host::stop_signals::take();
            continue;
        }
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), std::min(text.size(), PIECE));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return Written::failed;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
        progress = std::chrono::steady_clock::now();
    }
    return Written::whole;
}

}  // namespace nb::app
