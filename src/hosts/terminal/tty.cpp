#include "hosts/terminal/tty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "session/stop_signals.hpp"

namespace nb::host::tty {

namespace {

// State the signal handlers read. The restore sequence is written into the buffer not in use
// and then switched to, so a handler never sees half a sequence.
constexpr std::size_t RESTORE_BYTES = 512;
std::array<std::array<char, RESTORE_BYTES>, 2> restore_buffers{};
std::array<std::size_t, 2> restore_lengths{};
volatile sig_atomic_t restore_index = 0;
// The same for the bytes that take the terminal over again after a suspension.
std::array<std::array<char, RESTORE_BYTES>, 2> take_over_buffers{};
std::array<std::size_t, 2> take_over_lengths{};
volatile sig_atomic_t take_over_index = 0;

int tty_fd = -1;
int out_fd_for_signals = -1;
bool modes_saved = false;
termios saved_modes{};
termios raw_modes{};
// Between raw mode and the modes put back for good: only then does going on after a stop take
// the terminal over again.
volatile sig_atomic_t owning = 0;

volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t resume_flag = 0;
// The terminal took no output for a while when it had to: bounded writes do not wait for it to
// take their first bytes until one has gone through whole.
volatile sig_atomic_t output_stalled = 0;
constexpr long STALL_MS = 250;

long ms_since(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1'000'000;
}

// Writes wait for a slow terminal as long as it takes it, except once the process is to end, and
// in the signal handlers (`bounded`): then a terminal that takes nothing for a moment is given up.
bool write_to_terminal(int fd, std::string_view bytes, bool bounded) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    bool moved = false;
    timespec progress{};
    clock_gettime(CLOCK_MONOTONIC, &progress);
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            moved = true;
            clock_gettime(CLOCK_MONOTONIC, &progress);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        const bool gives_up = bounded || stop_signals::ending();
        pollfd p{fd, POLLOUT, 0};
        if (!gives_up) {
            // A blocking write (no description of its own) cut short by a signal goes on.
            if (errno == EAGAIN) poll(&p, 1, -1);
            continue;
        }
        // A terminal that took nothing last time is not waited for until it takes something;
        // a blocking write cut short is not begun again.
        const bool waits = errno == EAGAIN && (moved || output_stalled == 0);
        const long left = waits ? STALL_MS - ms_since(progress) : 0;
        if (left <= 0) {
            output_stalled = 1;
            return false;
        }
        poll(&p, 1, static_cast<int>(left));
    }
    output_stalled = 0;
    return true;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

void on_resize(int) {
    resize_flag = 1;
    stop_signals::wake();
}

void take_over() {
    if (owning == 0) return;
    // In the background, setting the modes stops the process (SIGTTOU) until it is brought to
    // the foreground: only then is the terminal taken over.
    if (modes_saved) tcsetattr(tty_fd, TCSANOW, &raw_modes);
    const auto i = static_cast<std::size_t>(take_over_index);
    if (out_fd_for_signals >= 0) {
        write_to_terminal(out_fd_for_signals,
                          std::string_view(take_over_buffers[i].data(), take_over_lengths[i]),
                          true);
    }
}

void on_suspend(int) {
    const int saved_errno = errno;
    hand_back();
    // Stops as the signal would have without the handler; SIGCONT goes on from here.
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    install(SIGTSTP, on_suspend, SA_RESTART);
    take_over();
    resume_flag = 1;
    stop_signals::wake();
    errno = saved_errno;
}

void on_continue(int) {
    // Also after a stop that did not hand the terminal back (SIGSTOP): what is on it now is
    // not known.
    resume_flag = 1;
    stop_signals::wake();
}

}  // namespace

bool enter_raw_mode(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) return false;
    tty_fd = fd;
    saved_modes = modes;
    modes_saved = true;
    cfmakeraw(&modes);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    raw_modes = modes;
    owning = 1;
    return tcsetattr(fd, TCSAFLUSH, &modes) == 0;
}

bool reassert_raw_mode() {
    return owning != 0 && tcsetattr(tty_fd, TCSANOW, &raw_modes) == 0;
}

void discard_input_in_flight(int fd) {
    // What the terminal sent before it read that reporting is off comes within a moment; it
    // is over once the line has been quiet for a while.
    constexpr std::chrono::milliseconds QUIET(50);
    constexpr std::chrono::milliseconds AT_MOST(200);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + AT_MOST;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min(QUIET, left).count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & POLLIN) == 0) break;  // quiet, or the terminal is gone
        std::array<char, 4096> sink{};
        const ssize_t n = read(fd, sink.data(), sink.size());
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
    }
    // A terminal that has gone away has nothing left to discard.
    tcflush(fd, TCIFLUSH);
}

void restore_modes() {
    owning = 0;
    // Output still on its way is not waited for on a terminal that has stopped taking it.
    if (modes_saved) tcsetattr(tty_fd, output_stalled != 0 ? TCSANOW : TCSADRAIN, &saved_modes);
}

void set_restore_sequence(std::string_view bytes) {
    const int next = 1 - restore_index;
    const std::size_t n = std::min(bytes.size(), RESTORE_BYTES);
    std::memcpy(restore_buffers[static_cast<std::size_t>(next)].data(), bytes.data(), n);
    restore_lengths[static_cast<std::size_t>(next)] = n;
    restore_index = next;
}

void set_take_over_sequence(std::string_view bytes) {
    const int next = 1 - take_over_index;
    const std::size_t n = std::min(bytes.size(), RESTORE_BYTES);
    std::memcpy(take_over_buffers[static_cast<std::size_t>(next)].data(), bytes.data(), n);
    take_over_lengths[static_cast<std::size_t>(next)] = n;
    take_over_index = next;
}

void hand_back() {
    const auto i = static_cast<std::size_t>(restore_index);
    if (out_fd_for_signals >= 0) {
        write_to_terminal(out_fd_for_signals,
                          std::string_view(restore_buffers[i].data(), restore_lengths[i]), true);
    }
    if (modes_saved) tcsetattr(tty_fd, TCSANOW, &saved_modes);
}

void install_signal_handlers(int out_fd) {
    out_fd_for_signals = out_fd;
    stop_signals::install(hand_back);
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGTSTP, on_suspend, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
}

void remove_signal_handlers() {
    stop_signals::remove();
    signal(SIGWINCH, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
}

int wake_fd() {
    return stop_signals::wake_fd();
}

Signals take_signals() {
    const stop_signals::Stops stops = stop_signals::take();
    Signals s;
    s.break_key = stops.break_key;
    s.resized = resize_flag != 0;
    s.resumed = resume_flag != 0;
    s.terminate = stops.end_signal;
    resize_flag = 0;
    resume_flag = 0;
    return s;
}

int open_writer(int out_fd) {
    // A description of the terminal of its own: the one shared with the shell stays blocking.
    std::array<char, 256> name{};
    if (ttyname_r(out_fd, name.data(), name.size()) == 0) {
        const int fd = open(name.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
    }
    return out_fd;
}

void close_writer(int writer, int out_fd) {
    if (writer != out_fd) close(writer);
}

bool write_all(int fd, std::string_view bytes) {
    return write_to_terminal(fd, bytes, false);
}

}  // namespace nb::host::tty
