// The signals that stop a session, answered the same way by every front end: SIGINT and SIGQUIT
// are the PC's break key (the program stops, exit code 255); SIGTERM, SIGHUP and every other
// signal whose default action ends the process and that leaves it able to go on (SIGPIPE,
// SIGUSR1, SIGALRM, the real-time ones ...) end the session in order, exit code 128 + the
// signal; after a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) the front
// end's hand-back runs in the handler and the signal then ends the process. The handlers only
// set flags and wake a wait, except where the process cannot go on: a crash, or a second
// request to end. A front end may leave them installed after its session until the process
// ends (exit_code_at_end()), so that a stop that comes meanwhile keeps its meaning.
//
// On Windows the console's control events stand for the signals: Ctrl+C and Ctrl+Break are the
// break key; closing the console ends the session as a hang-up does (exit code 129), a log-off
// or shut-down as SIGTERM does (143); an exception nothing handles is a crash.
#pragma once

#include <memory>

namespace nb::host::stop_signals {

// What a front end undoes in a handler before the process ends there (the terminal's modes and
// its restore sequence). Async-signal-safe; nullptr when there is nothing to undo.
using HandBack = void (*)();

// What a file being written mends in a handler before the process ends there (a recording's
// header, made true to what landed), before the front end's hand-back. Async-signal-safe;
// nullptr for nothing. Kept across install() and remove().
using FileMend = void (*)();
void mend_files_with(FileMend mend);

// Installs the handlers, with no signal taken yet; the dispositions found are kept for remove().
void install(HandBack hand_back);
// Puts back the dispositions install() found.
void remove();
// At the very end of the process, once everything else has ended: gives the exit code,
// `exit_code` unless a stop came at any time since install() (128 + the signal that ended the
// session, else 255 after the break key). A stop that comes after the session has ended (during
// its farewell, or while the sound and the recording end) is answered so too, and so is one that
// comes after this call: the handlers stay, and end the process at once with the exit code it
// decides, so that no stop is lost or takes its default action while the process ends.
int exit_code_at_end(int exit_code);

// Becomes readable when a handler has run, to wake a wait on a descriptor (-1 if no pipe could
// be made; always on Windows). A front end's own handlers wake it through wake(), which is
// async-signal-safe.
int wake_fd();
// Windows: an event (a HANDLE) set when a handler has run, for WaitForMultipleObjects; null
// elsewhere, and until install().
void* wake_event();
void wake();

struct Stops {
    bool break_key = false;  // since the last take()
    int end_signal = 0;      // the signal that ends the session, or 0; it stays once it came
};
// The stops that arrived; empties the wake pipe.
Stops take();
// A signal that ends the session has come. Async-signal-safe.
bool ending();
// The break key has come since install(): the program stops at its next console write or key
// read. Async-signal-safe.
bool break_came();

}  // namespace nb::host::stop_signals

namespace nb::host {

// While a file the player named is written (a recording, the times), a file size limit
// (ulimit -f) makes the write fail with EFBIG, which is reported, instead of ending the process
// with SIGXFSZ. Windows has no such signal: there it does nothing.
class FileSizeSignalIgnored {
  public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;  // the disposition to put back, if any
};

// While this lives the calling thread takes no asynchronous signals (every signal but those a
// fault raises in the thread that made it), and a thread it starts inherits that mask. Windows
// has no signals to block: its console's events come on a thread of their own.
class AsynchronousSignalsBlocked {
  public:
    AsynchronousSignalsBlocked();
    ~AsynchronousSignalsBlocked();
    AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked&) = delete;
    AsynchronousSignalsBlocked& operator=(const AsynchronousSignalsBlocked&) = delete;

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;  // the mask to put back, if any
};

}  // namespace nb::host
