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
#include <string>

#include "session/stop_signals.hpp"

namespace nb::host::tty {

namespace {

// State the signal handlers read. The restore sequence is written into the buffer not in use
// and then switched to, so a handler never sees half a sequence.
constexpr std::size_t RESTORE_BYTES = 512;
std::array<std::array<char, RESTORE_BYTES>, 2> restore_buffers{};
std::array<std::size_t, 2> restore_lengths{};
volatile sig_atomic_t restore_index = 0;

int tty_fd = -1;
int out_fd_for_signals = -1;
bool modes_saved = false;
termios saved_modes{};
termios raw_modes{};
// Between raw mode and the modes put back for good: only then does going on after a stop take
// the terminal over again.
volatile sig_atomic_t owning = 0;
// Mouse reporting has been on: reports may be on their way when the terminal is handed back.
volatile sig_atomic_t reports_may_come = 0;

volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t resume_flag = 0;
volatile sig_atomic_t handed_back_at_stop = 0;
// Set by bound_writes(): the process is ending.
volatile sig_atomic_t writes_bounded = 0;
volatile sig_atomic_t given_up_since_bound = 0;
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
        const bool gives_up =
            bounded || writes_bounded != 0 || stop_signals::ending() || stop_signals::break_came();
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
            if (writes_bounded != 0) given_up_since_bound = 1;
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

void on_suspend(int) {
    const int saved_errno = errno;
    hand_back();
    if (owning != 0) handed_back_at_stop = 1;
    // Stops as the signal would have without the handler; SIGCONT goes on from here (and its
    // handler asks the host to take the terminal over again).
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    install(SIGTSTP, on_suspend, SA_RESTART);
    errno = saved_errno;
}

void on_continue(int) {
    // After any stop, whether it handed the terminal back (SIGTSTP) or not (SIGSTOP from
    // outside): whatever ran meanwhile (a shell with its own modes) may have changed anything.
    // The host sets it all again, outside the handler: in the background that stops the
    // process until it is brought to the foreground.
    resume_flag = 1;
    stop_signals::wake();
}

// Finds the terminal's answers among what it sends, across reads: to STATUS_REQUEST (ESC [ 0 n,
// or ESC [ 3 n from a terminal that reports a fault) and to CURSOR_REQUEST (ESC [ row ; column
// R). What is no answer goes to `other` when there is one; without, nothing is allocated.
class Answers {
  public:
    void feed(const char* bytes, std::size_t size, std::string* other = nullptr) {
        for (std::size_t i = 0; i < size && !status_came_; ++i) take(bytes[i], other);
        // The start of an answer held at the end stays held for the next read.
    }
    bool status_came() const { return status_came_; }
    int cursor_column() const { return cursor_column_; }  // 1-based; 0 before any report

  private:
    void take(char c, std::string* other) {
        if (held_ == 0) {
            if (c == '\x1b') {
                hold(c);
            } else if (other != nullptr) {
                *other += c;
            }
            return;
        }
        if (held_ == 1) {
            if (c == '[') {
                hold(c);
                numbers_ = {0, 0};
                fields_ = 0;
                digits_ = 0;
                return;
            }
        } else if (c >= '0' && c <= '9' && digits_ < 5) {
            numbers_[static_cast<std::size_t>(fields_)] =
                numbers_[static_cast<std::size_t>(fields_)] * 10 + (c - '0');
            ++digits_;
            hold(c);
            return;
        } else if (c == ';' && fields_ == 0 && digits_ > 0) {
            fields_ = 1;
            digits_ = 0;
            hold(c);
            return;
        } else if (c == 'n' && fields_ == 0 && digits_ == 1 &&
                   (numbers_[0] == 0 || numbers_[0] == 3)) {
            status_came_ = true;
            held_ = 0;
            return;
        } else if (c == 'R' && fields_ == 1 && digits_ > 0) {
            cursor_column_ = numbers_[1];
            held_ = 0;
            return;
        }
        // No answer after all: what was held is the terminal's other input, and so is this.
        const std::size_t n = held_;
        held_ = 0;
        if (other != nullptr) other->append(held_bytes_.data(), n);
        take(c, other);
    }
    void hold(char c) {
        if (held_ < held_bytes_.size()) held_bytes_[held_++] = c;
    }

    std::array<char, 16> held_bytes_{};
    std::size_t held_ = 0;
    std::array<int, 2> numbers_{};
    int fields_ = 0;
    int digits_ = 0;
    bool status_came_ = false;
    int cursor_column_ = 0;
};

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

void raise_signal_keys(const char* bytes, std::size_t size) {
    if (!modes_saved || (saved_modes.c_lflag & ISIG) == 0) return;
    for (const auto& [index, signal_number] :
         {std::pair{VINTR, SIGINT}, std::pair{VQUIT, SIGQUIT}}) {
        const cc_t key = saved_modes.c_cc[index];
        if (key != _POSIX_VDISABLE && std::memchr(bytes, key, size) != nullptr)
            raise(signal_number);
    }
}

namespace {

// Reads and drops what has arrived, without waiting. Its signal keys are raised.
void discard_arrived(int fd) {
    std::array<char, 4096> sink{};
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
        const ssize_t n = read(fd, sink.data(), sink.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        raise_signal_keys(sink.data(), static_cast<std::size_t>(n));
    }
}

// Reads what the terminal sends until the answer to a status request has come (`wait`), for
// at most a second (a terminal that never answers, or one that never stops sending), or only
// what has arrived. The signal keys among it are raised when `signal_keys`.
void read_until_status(int fd, bool wait, Answers& answers, std::string* other, bool signal_keys) {
    // The terminal answers the request once it has read it: what it sent before, mouse reports
    // among them, has come by then, however slow the line.
    constexpr std::chrono::milliseconds AT_MOST(1000);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + AT_MOST;
    while (!answers.status_came()) {
        const Clock::time_point now = Clock::now();
        if (now >= end) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, wait ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR) continue;
        // Nothing more (or no answer in time), or the terminal is gone.
        if (ready <= 0 || (p.revents & POLLIN) == 0) break;
        std::array<char, 4096> sink{};
        const ssize_t n = read(fd, sink.data(), sink.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        if (signal_keys) raise_signal_keys(sink.data(), static_cast<std::size_t>(n));
        answers.feed(sink.data(), static_cast<std::size_t>(n), other);
    }
}

}  // namespace

bool discard_input_in_flight(int fd, bool status_asked) {
    Answers answers;
    read_until_status(fd, status_asked, answers, nullptr, true);
    // From here on the signal keys make their signals again, as they will at the shell; what
    // came before that, and is not read yet, goes too, its signal keys raised.
    if (modes_saved && owning != 0) {
        termios signal_keys = raw_modes;
        signal_keys.c_lflag |= saved_modes.c_lflag & ISIG;
        signal_keys.c_cc[VINTR] = saved_modes.c_cc[VINTR];
        signal_keys.c_cc[VQUIT] = saved_modes.c_cc[VQUIT];
        signal_keys.c_cc[VSUSP] = _POSIX_VDISABLE;
        tcsetattr(fd, TCSANOW, &signal_keys);
    }
    discard_arrived(fd);
    tcflush(fd, TCIFLUSH);
    return answers.status_came();
}

CursorPlace ask_cursor_place(int in_fd, int out_fd, std::string& other) {
    CursorPlace place;
    std::string request(CURSOR_REQUEST);
    request += STATUS_REQUEST;
    if (!write_all(out_fd, request)) return place;
    Answers answers;
    read_until_status(in_fd, true, answers, &other, false);
    place.answered = answers.status_came();
    place.column = answers.cursor_column();
    return place;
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

void note_mouse_reporting() {
    reports_may_come = 1;
}

namespace {

// Whether the terminal took all of it.
bool write_restore_sequence() {
    const auto i = static_cast<std::size_t>(restore_index);
    return out_fd_for_signals >= 0 &&
           write_to_terminal(out_fd_for_signals,
                             std::string_view(restore_buffers[i].data(), restore_lengths[i]), true);
}

}  // namespace

void hand_back() {
    write_restore_sequence();
    if (modes_saved) tcsetattr(tty_fd, TCSANOW, &saved_modes);
}

void hand_back_for_good() {
    const bool taken = write_restore_sequence();
    // As the end does: what the terminal sends up to the answer is dropped, while the modes are
    // still raw (a line is needed before anything can be read otherwise).
    if (owning != 0 && reports_may_come != 0) {
        const bool asked = taken && write_to_terminal(out_fd_for_signals, STATUS_REQUEST, true);
        discard_input_in_flight(tty_fd, asked);
    }
    if (modes_saved) tcsetattr(tty_fd, TCSANOW, &saved_modes);
}

void install_signal_handlers(int out_fd) {
    out_fd_for_signals = out_fd;
    stop_signals::install(hand_back_for_good);
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGTSTP, on_suspend, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
}

void remove_signal_handlers() {
    stop_signals::remove();
    remove_terminal_signal_handlers();
}

void remove_terminal_signal_handlers() {
    signal(SIGWINCH, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
}

void bound_writes() {
    writes_bounded = 1;
    // A terminal that took nothing the last time it had to counts as one that gave up already:
    // small writes may still find room in its buffers.
    given_up_since_bound = output_stalled;
}

bool writes_given_up() {
    return given_up_since_bound != 0;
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
    s.handed_back = handed_back_at_stop != 0;
    s.terminate = stops.end_signal;
    resize_flag = 0;
    resume_flag = 0;
    handed_back_at_stop = 0;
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
