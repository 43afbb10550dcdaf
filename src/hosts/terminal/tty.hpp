// The terminal device itself: raw mode and back, the bytes that hand the terminal back, and
// the signals that reach the process while it owns the terminal. Signal handlers only set
// flags and wake the host's wait, except where the process cannot go on: a crash, or a second
// request to terminate.
#pragma once

#include <string_view>

namespace nb::host::tty {

// Saves the terminal's modes and switches to raw mode: no echo, no line editing, no signals
// from keys (Ctrl-C arrives as byte 3), no output processing, reads that return each byte.
bool enter_raw_mode(int fd);
// Raw mode again, as enter_raw_mode() left it, after something else has changed the modes (the
// curses library starting up) or the terminal was handed back for a while.
bool reassert_raw_mode();
// Reads and drops what the terminal is still sending (mouse reports on their way after
// reporting was switched off), waiting a moment for more, so that none of it reaches the shell
// as typed text.
void discard_input_in_flight(int fd);
// The modes as found; what hand_back() and the signal handlers also do.
void restore_modes();

// The bytes that undo what the host has switched on (mouse reporting, alternate screen, hidden
// cursor, colours). Kept ready for the signal handlers; safe to call at any time.
void set_restore_sequence(std::string_view bytes);
// Writes the restore sequence and puts the modes back. Async-signal-safe.
void hand_back();
// The bytes that switch on again what the host uses (alternate screen, mouse reporting) when
// the process goes on after a suspension, raw mode set again first.
void set_take_over_sequence(std::string_view bytes);

// Handlers for the stops every front end answers (stop_signals: the break key, the end of the
// session, crashes; the terminal is handed back in the handler where the process ends there),
// resize (SIGWINCH) and suspension (SIGTSTP: the terminal is handed back, then the process
// stops; it is taken over again when it goes on).
void install_signal_handlers(int out_fd);
void remove_signal_handlers();
// The descriptor the host writes the terminal through: the terminal opened anew, its writes
// non-blocking (or `out_fd` itself where that cannot be done). close_writer() closes it.
int open_writer(int out_fd);
void close_writer(int writer, int out_fd);
// Writes all of the bytes, going on after interruptions and waiting for a slow terminal. Gives up
// (false) on an error, and, once a signal has come that ends the session, when the terminal has
// taken nothing for a quarter of a second; after that, a write that finds no room at all gives
// up at once, until one goes through whole. The hand-back in the signal handlers is bounded so
// too. Async-signal-safe.
bool write_all(int fd, std::string_view bytes);

// Becomes readable when a signal has arrived, to wake a wait on the terminal.
int wake_fd();

struct Signals {
    bool break_key = false;
    bool resized = false;
    bool resumed = false;  // the process went on after a stop: the screen is to be drawn anew
    int terminate = 0;     // the signal that ends the session, or 0
};
// The signals that arrived since the last call.
Signals take_signals();

}  // namespace nb::host::tty
