#include "session/stop_signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace nb::host::stop_signals {

namespace {

constexpr std::array<int, 2> BREAK_SIGNALS = {SIGINT, SIGQUIT};
// Every other signal whose default action ends the process and that leaves it able to go on:
// the session ends as it does when the process is told to stop, the recording completed.
constexpr std::array<int, 13> END_SIGNALS = {
    SIGTERM, SIGHUP,    SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,   SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
};
// Signals after which the process cannot be trusted to go on.
constexpr std::array<int, 7> CRASH_SIGNALS = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
                                              SIGILL,  SIGTRAP, SIGSYS};

HandBack hand_back_in_handler = nullptr;
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t break_flag = 0;
// The break key came at some time since install(): break_flag is emptied by take().
volatile sig_atomic_t break_key_came = 0;
volatile sig_atomic_t end_signal = 0;
// A handler has written to the wake pipe since take() last emptied it: the pipe is read only
// then, not at every look at the signals (several times a pass of the game's polling loop).
volatile sig_atomic_t wake_written = 0;
// Set by exit_code_at_end(): the process only ends from here on, so a stop ends it at once, with
// the exit code it decides.
volatile sig_atomic_t process_ending = 0;
volatile sig_atomic_t exit_code_found = 0;  // the exit code without a stop

// The dispositions install() found, by signal number.
std::array<struct sigaction, NSIG> found{};
std::array<bool, NSIG> installed{};

// Set once, before any handler can run; read by the handlers only.
FileMend file_mend = nullptr;

void hand_back() {
    if (file_mend != nullptr) file_mend();
    if (hand_back_in_handler != nullptr) hand_back_in_handler();
}

int decided_exit_code() {
    if (end_signal != 0) return 128 + end_signal;
    return break_key_came != 0 ? 255 : exit_code_found;
}

void on_break(int) {
    break_flag = 1;
    break_key_came = 1;
    if (process_ending != 0) _exit(decided_exit_code());
    wake();
}

void on_end(int signal_number) {
    if (process_ending != 0) {
        if (end_signal == 0) end_signal = signal_number;
        _exit(decided_exit_code());
    }
    if (end_signal != 0) {
        // Asked twice: the front end is not getting round to it, so end here.
        hand_back();
        _exit(128 + signal_number);
    }
    end_signal = signal_number;
    wake();
}

void on_crash(int signal_number) {
    hand_back();
    // The handler was installed to run once: the signal now does what it would have done.
    raise(signal_number);
}

void install_one(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    const auto i = static_cast<std::size_t>(signal_number);
    if (sigaction(signal_number, &action, installed[i] ? nullptr : &found[i]) == 0) {
        installed[i] = true;
    }
}

}  // namespace

void mend_files_with(FileMend mend) {
    file_mend = mend;
}

void install(HandBack hand_back) {
    hand_back_in_handler = hand_back;
    break_flag = 0;
    break_key_came = 0;
    end_signal = 0;
    process_ending = 0;
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    for (const int s : BREAK_SIGNALS) install_one(s, on_break, 0);
    for (const int s : END_SIGNALS) install_one(s, on_end, 0);
    // The real-time signals end the process by default as well (those below SIGRTMIN belong to
    // the C library).
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install_one(s, on_end, 0);
    for (const int s : CRASH_SIGNALS) {
        install_one(s, on_crash, static_cast<int>(SA_RESETHAND | SA_NODEFER));
    }
}

void remove() {
    for (std::size_t s = 0; s < installed.size(); ++s) {
        if (!installed[s]) continue;
        sigaction(static_cast<int>(s), &found[s], nullptr);
        installed[s] = false;
    }
    hand_back_in_handler = nullptr;
}

int exit_code_at_end(int exit_code) {
    // The handlers stay: a stop that came before has set its flag, and one from here on ends the
    // process in its handler, with the same exit code as it would have given here.
    exit_code_found = exit_code;
    atomic_signal_fence(std::memory_order_seq_cst);
    process_ending = 1;
    atomic_signal_fence(std::memory_order_seq_cst);
    return decided_exit_code();
}

int wake_fd() {
    return wake_pipe[0];
}

void* wake_event() {
    return nullptr;
}

void wake() {
    const int saved_errno = errno;
    if (wake_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
    }
    // After the byte: a take that misses this flag leaves the byte, whose wake-up comes back at
    // once and finds the flag set.
    wake_written = 1;
    errno = saved_errno;
}

Stops take() {
    if (wake_pipe[0] >= 0 && wake_written != 0) {
        wake_written = 0;
        char sink[64];
        while (read(wake_pipe[0], sink, sizeof sink) > 0) {
        }
    }
    Stops s;
    s.break_key = break_flag != 0;
    break_flag = 0;
    s.end_signal = end_signal;
    return s;
}

bool ending() {
    return end_signal != 0;
}

bool break_came() {
    return break_key_came != 0;
}

}  // namespace nb::host::stop_signals

namespace nb::host {

struct FileSizeSignalIgnored::Saved {
    struct sigaction action {};
};

FileSizeSignalIgnored::FileSizeSignalIgnored() : saved_(std::make_unique<Saved>()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &saved_->action) != 0) saved_.reset();
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
    if (saved_) ::sigaction(SIGXFSZ, &saved_->action, nullptr);
}

struct AsynchronousSignalsBlocked::Saved {
    sigset_t mask;
};

AsynchronousSignalsBlocked::AsynchronousSignalsBlocked() : saved_(std::make_unique<Saved>()) {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
        sigdelset(&blocked, fault);
    if (::pthread_sigmask(SIG_SETMASK, &blocked, &saved_->mask) != 0) saved_.reset();
}

AsynchronousSignalsBlocked::~AsynchronousSignalsBlocked() {
    if (saved_) ::pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
}

}  // namespace nb::host
