// The terminal device itself: raw mode and back, the bytes that hand the terminal back, and
// the signals that reach the process while it owns the terminal. Signal handlers only set
// flags and wake the host's wait, except where the process cannot go on: a crash, or a second
// request to terminate.
#pragma once

#include <string>
#include <string_view>

namespace nb::host::tty {

// Saves the terminal's modes and switches to raw mode: no echo, no line editing, no signals
// from keys (Ctrl-C arrives as byte 3), no output processing, reads that return each byte.
bool enter_raw_mode(int fd);
// Raw mode again, as enter_raw_mode() left it, after something else has changed the modes (a
// shell, while the process was stopped) or the terminal was handed back for a while. In the
// background the process stops here (SIGTTOU) until it is in the foreground again.
bool reassert_raw_mode();
// The request for the terminal's status (a device status report, ESC [ 5 n): the terminal
// answers it (ESC [ 0 n) once it has read it, so after everything it sent before that.
inline constexpr std::string_view STATUS_REQUEST = "\x1b[5n";
// Reads and drops what the terminal is still sending (mouse reports on their way after
// reporting was switched off), so that none of it reaches the shell as typed text: with
// `status_asked` (STATUS_REQUEST written after reporting was switched off) until its answer
// has come, for at most a second; else only what has arrived. The signal keys (the shell's
// Ctrl-C and Ctrl-\) then make their signals again, and one among what was dropped is raised:
// the process is ending, and the key means at its end what it will mean at the shell. Whether
// the answer came. Async-signal-safe.
bool discard_input_in_flight(int fd, bool status_asked);
// The terminal's signal keys as the shell has them (Ctrl-C, Ctrl-\), raised as their signals
// when they are among `bytes`: once the game has stopped reading, such a key is that signal,
// not text for the shell. The suspend key is not among them: the process is ending.
// Async-signal-safe.
void raise_signal_keys(const char* bytes, std::size_t size);
// The request for the cursor's place (a cursor position report, ESC [ 6 n): the terminal answers
// ESC [ row ; column R.
inline constexpr std::string_view CURSOR_REQUEST = "\x1b[6n";
struct CursorPlace {
    bool answered = false;  // the status request behind it was answered
    int column = 0;         // 1-based; 0 when the terminal did not say
};
// Asks the terminal where its cursor stands, with STATUS_REQUEST behind, and reads what it
// sends until the status answer, for at most a second: what is no answer is added to `other`.
CursorPlace ask_cursor_place(int in_fd, int out_fd, std::string& other);
// The modes as found; what hand_back() and the signal handlers also do.
void restore_modes();

// The bytes that undo what the host has switched on (mouse reporting, alternate screen, hidden
// cursor, colours). Kept ready for the signal handlers; safe to call at any time.
void set_restore_sequence(std::string_view bytes);
// Writes the restore sequence and puts the modes back. Async-signal-safe.
void hand_back();
// The same where the process ends (a crash, a second request to end): before the modes go back,
// what the terminal still sends is dropped as at the end (discard_input_in_flight, asking for
// its status after mouse reporting has been on). Async-signal-safe.
void hand_back_for_good();
// Mouse reporting is on: reports may be on their way whenever the terminal is handed back.
void note_mouse_reporting();

// Handlers for the stops every front end answers (stop_signals: the break key, the end of the
// session, crashes; the terminal is handed back in the handler where the process ends there),
// resize (SIGWINCH), suspension (SIGTSTP: the terminal is handed back, then the process stops)
// and going on after any stop (SIGCONT: the host takes the terminal over again, see
// Signals::resumed).
void install_signal_handlers(int out_fd);
void remove_signal_handlers();
// Puts back resize, suspension and going on as they were, once the terminal has been handed
// back for good; the stops keep their handlers until the process ends
// (stop_signals::exit_code_at_end).
void remove_terminal_signal_handlers();
// From now on every write gives up on a terminal that takes nothing for a while, as after a
// signal that ends the session: the process is ending.
void bound_writes();
// Whether a write has given up since bound_writes(), or the last one before it had: the terminal
// is not reading, and would not read a request either.
bool writes_given_up();
// The descriptor the host writes the terminal through: the terminal opened anew, its writes
// non-blocking (or `out_fd` itself where that cannot be done). close_writer() closes it.
int open_writer(int out_fd);
void close_writer(int writer, int out_fd);
// Writes all of the bytes, going on after interruptions and waiting for a slow terminal. Gives up
// (false) on an error, and, once the process is ending (a signal that ends the session, the
// break key, bound_writes()), when the terminal has taken nothing for a quarter of a second;
// after that, a write that finds no room at all gives up at once, until one goes through whole.
// The hand-back in the signal handlers is bounded so too. Async-signal-safe.
bool write_all(int fd, std::string_view bytes);

// Becomes readable when a signal has arrived, to wake a wait on the terminal.
int wake_fd();

struct Signals {
    bool break_key = false;
    bool resized = false;
    // The process went on after a stop: the terminal's modes are to be set again, and what the
    // host had switched on and the whole screen drawn anew.
    bool resumed = false;
    // It had handed the terminal back before it stopped (SIGTSTP), so the terminal shows its
    // normal screen; after a stop from outside (SIGSTOP) it may still show the alternate one.
    bool handed_back = false;
    int terminate = 0;  // the signal that ends the session, or 0
};
// The signals that arrived since the last call.
Signals take_signals();

}  // namespace nb::host::tty
