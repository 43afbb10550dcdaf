#include "session/stop_signals.hpp"

#include <windows.h>

#include <atomic>

namespace nb::host::stop_signals {

namespace {

// The exit codes a Linux build gives for a hang-up (the terminal went away) and for SIGTERM:
// what a closed console and a log-off or shut-down end with here.
constexpr int HANG_UP = 1;
constexpr int TERMINATE = 15;
// How long the handler of a closed console keeps the process alive for the session's end (the
// recording completed, the times written) once it has been told: Windows ends the process
// itself some 5 s after the event.
constexpr DWORD CLOSE_WAIT_MS = 4000;

HandBack hand_back_in_handler = nullptr;
HANDLE wake_handle = nullptr;   // set by a handler, emptied by take()
HANDLE ended_handle = nullptr;  // set by remove(): the session has ended
std::atomic<bool> installed{false};
std::atomic<bool> break_flag{false};
std::atomic<bool> break_key_came{false};
std::atomic<int> end_signal{0};
LPTOP_LEVEL_EXCEPTION_FILTER found_filter = nullptr;
FileMend file_mend = nullptr;
// Set by exit_code_at_end(): the process only ends from here on, so an event ends it at once,
// with the exit code it decides.
std::atomic<bool> process_ending{false};
std::atomic<int> exit_code_found{0};

void hand_back() {
    if (file_mend != nullptr) file_mend();
    if (hand_back_in_handler != nullptr) hand_back_in_handler();
}

UINT decided_exit_code() {
    if (end_signal != 0) return static_cast<UINT>(128 + end_signal);
    return break_key_came ? 255U : static_cast<UINT>(exit_code_found);
}

// Runs on a thread of its own, which the system starts for each event.
BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            break_flag = true;
            break_key_came = true;
            wake();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            const int signal_number = event == CTRL_CLOSE_EVENT ? HANG_UP : TERMINATE;
            int none = 0;
            end_signal.compare_exchange_strong(none, signal_number);
            wake();
            // The system ends the process when this returns: it waits for the session to end in
            // order, then ends it with the session's code.
            if (ended_handle != nullptr) WaitForSingleObject(ended_handle, CLOSE_WAIT_MS);
            hand_back();
            ExitProcess(static_cast<UINT>(128 + end_signal));
        }
        default:
            return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* exception) {
    hand_back();
    return found_filter != nullptr ? found_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void mend_files_with(FileMend mend) {
    file_mend = mend;
}

void install(HandBack hand_back) {
    hand_back_in_handler = hand_back;
    break_flag = false;
    break_key_came = false;
    end_signal = 0;
    process_ending = false;
    if (wake_handle == nullptr) wake_handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ended_handle == nullptr) ended_handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ended_handle != nullptr) ResetEvent(ended_handle);
    if (!installed.exchange(true)) {
        SetConsoleCtrlHandler(on_control, TRUE);
        found_filter = SetUnhandledExceptionFilter(on_crash);
    }
}

void remove() {
    if (installed.exchange(false)) {
        SetUnhandledExceptionFilter(found_filter);
        found_filter = nullptr;
        SetConsoleCtrlHandler(on_control, FALSE);
    }
    hand_back_in_handler = nullptr;
    // A closed console's handler may go on (and the process end) now.
    if (ended_handle != nullptr) SetEvent(ended_handle);
}

int exit_code_at_end(int exit_code) {
    // The handler stays: an event from here on ends the process at once, with the code decided.
    exit_code_found = exit_code;
    process_ending = true;
    // A closed console's handler may go on (and the process end) now.
    if (ended_handle != nullptr) SetEvent(ended_handle);
    return static_cast<int>(decided_exit_code());
}

int wake_fd() {
    return -1;
}

void* wake_event() {
    return wake_handle;
}

void wake() {
    if (wake_handle != nullptr) SetEvent(wake_handle);
}

Stops take() {
    if (wake_handle != nullptr) ResetEvent(wake_handle);
    Stops s;
    s.break_key = break_flag.exchange(false);
    s.end_signal = end_signal;
    return s;
}

bool ending() {
    return end_signal != 0;
}

bool break_came() {
    return break_key_came;
}

}  // namespace nb::host::stop_signals

namespace nb::host {

struct FileSizeSignalIgnored::Saved {};

FileSizeSignalIgnored::FileSizeSignalIgnored() = default;
FileSizeSignalIgnored::~FileSizeSignalIgnored() = default;

struct AsynchronousSignalsBlocked::Saved {};

AsynchronousSignalsBlocked::AsynchronousSignalsBlocked() = default;
AsynchronousSignalsBlocked::~AsynchronousSignalsBlocked() = default;

}  // namespace nb::host
