/*
 * Runs the program in a Windows console. run switches the input mode in begin, lets the session
 * drive the program, and puts the console back in end. In between, present either replays the
 * screen journal as plain text or draws the PC's screen into a second console buffer, the board,
 * made when first needed. Console records become session input in read_input, which uses the
 * layout of the last drawing to place the mouse. The modes found at the start are kept in globals,
 * so that a stop handler can restore them without the host object.
 */
#include "hosts/console/console_host.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "hosts/console_parts/console_keys.hpp"
#include "session/program_messages.hpp"
#include "session/stop_signals.hpp"
#include "text/cp437.hpp"
#include "text/screen_text.hpp"
#include "text/utf16.hpp"

namespace nb::host {

namespace {

// The input modes while the program runs: keys one at a time with no echo, mouse and window
// events, Ctrl+C as a control event (the break key), and quick edit off (ENABLE_EXTENDED_FLAGS
// without ENABLE_QUICK_EDIT_MODE), so a click is the game's rather than a selection's.
constexpr DWORD PLAYING_INPUT_MODE =
    ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// What the console was found with, put back on every way out: at the end, and from the stop
// handlers after a crash or a closed console. Set before anything is switched.
HANDLE found_input = nullptr;
HANDLE found_output = nullptr;
DWORD found_input_mode = 0;
// While this is false, give_console_back leaves the input mode alone, so found_input_mode is not
// used before begin has filled it.
bool input_mode_found = false;

// Called by end and, through stop_signals, as a handler, so it relies on nothing but the globals
// above.
void give_console_back() {
    if (input_mode_found) {
        // Quick edit as it was: it takes effect only with ENABLE_EXTENDED_FLAGS.
        const DWORD mode = (found_input_mode & ENABLE_QUICK_EDIT_MODE) != 0
                               ? found_input_mode | ENABLE_EXTENDED_FLAGS
                               : found_input_mode;
        SetConsoleMode(found_input, mode);
    }
    if (found_output != nullptr) SetConsoleActiveScreenBuffer(found_output);
}

// GetConsoleMode fails for a file or a pipe, which is how redirected input or output is told from
// a console.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::uint16_t button_bit(DWORD console_bit) {
    switch (console_bit) {
        case FROM_LEFT_1ST_BUTTON_PRESSED:
            return pc::BUTTON_LEFT;
        case RIGHTMOST_BUTTON_PRESSED:
            return pc::BUTTON_RIGHT;
        case FROM_LEFT_2ND_BUTTON_PRESSED:
            return pc::BUTTON_MIDDLE;
        default:
            return 0;
    }
}

// Also the order in which buttons that change in one record are reported.
constexpr std::array<DWORD, 3> CONSOLE_BUTTONS = {
    FROM_LEFT_1ST_BUTTON_PRESSED, RIGHTMOST_BUTTON_PRESSED, FROM_LEFT_2ND_BUTTON_PRESSED};

}  // namespace

bool ConsoleHost::started_in_console() {
    return is_console(GetStdHandle(STD_INPUT_HANDLE)) &&
           is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

// Looks the handle up itself, so it works before begin has set output_, and still means the
// original buffer while the board is showing.
void ConsoleHost::write_console(const std::string& text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::wstring wide = utf8_to_utf16(text);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

ConsoleHost::ConsoleHost(SpeakerOutput* speaker) : session_(*this, clock_, speaker) {}

// Reached with begun_ set when run was left without getting to end, as by an exception; the
// console is then put back without printing the last screen.
ConsoleHost::~ConsoleHost() {
    if (begun_) end(false);
}

bool ConsoleHost::begin() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input_, &mode)) {
        program_message("cannot read the console's modes");
        return false;
    }
    // Filled in before the handler is installed, and the handler installed before the mode is
    // switched: a stop at any point after the switch finds what it has to restore.
    found_input = input_;
    found_output = output_;
    found_input_mode = mode;
    input_mode_found = true;
    stop_signals::install(give_console_back);
    if (!SetConsoleMode(input_, PLAYING_INPUT_MODE)) {
        stop_signals::remove();
        input_mode_found = false;
        program_message("cannot set the console's modes");
        return false;
    }
    // The waits' timer, for the run.
    timer_.emplace();
    pc().mouse().set_installed(true);
    begun_ = true;
    return true;
}

void ConsoleHost::end(bool show_last_screen) {
    begun_ = false;
    // Read before leave_board, which clears board_.
    const bool board_showed = board_ != nullptr;
    leave_board();
    std::string out;
    if (board_showed && show_last_screen) {
        // The last PC screen stays readable in the console, the cursor below it.
        out = screen_text(pc().video(), ScreenTextForm::report);
        std::string lines;
        for (const char c : out) {
            // The carriage return brings each line back to the first column even where a line feed
            // only moves the cursor down.
            if (c == '\n') lines += '\r';
            lines += c;
        }
        out = lines;
    }
    if (!out.empty()) write_console(out);
    give_console_back();
    // From here on a stop handler no longer touches the input mode.
    input_mode_found = false;
    timer_.reset();
    session_.finish();
}

int ConsoleHost::run(std::vector<Text> arguments) {
    if (!begin()) return 1;
    // The arguments are moved into the program, so this lambda is good for a single call.
    const RunEnd ran = run_to_end([&] { return run_program(pc(), std::move(arguments)); });
    end(ran.by_program);
    return ran.exit_code;
}

void ConsoleHost::enter_board() {
    board_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    // The other methods take nullptr to mean that no board is showing, so the API's own failure
    // value is turned into that. present tries again at its next call.
    if (board_ == INVALID_HANDLE_VALUE) board_ = nullptr;
    if (board_ == nullptr) return;
    // No scroll bars: the buffer is the window.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output_, &info)) {
        // The window's edges are inclusive: Left 0 and Right 119 make 120 columns.
        const COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                           static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
        SetConsoleScreenBufferSize(board_, window);
    }
    CONSOLE_CURSOR_INFO cursor{};
    // The size has to be from 1 to 100 even for a hidden cursor, or the whole call is refused.
    cursor.dwSize = 25;
    cursor.bVisible = FALSE;
    SetConsoleCursorInfo(board_, &cursor);
    SetConsoleActiveScreenBuffer(board_);
    // The new buffer is blank, so it has to be drawn even if the PC's screen has not changed since
    // the last board.
    drawn_ = false;
}

// The original buffer is made active before the board's handle is closed. The buttons are
// forgotten because mouse records are skipped while no board shows: one released meanwhile would
// otherwise still count as held.
void ConsoleHost::leave_board() {
    if (board_ == nullptr) return;
    SetConsoleActiveScreenBuffer(output_);
    CloseHandle(board_);
    board_ = nullptr;
    buttons_ = 0;
}

void ConsoleHost::draw_board(const pc::VideoAdapter& video) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(board_, &info)) return;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    // A new window size calls for a new layout and a full drawing even when the video generation
    // is the same.
    const bool resized = columns != window_columns_ || rows != window_rows_;
    if (drawn_ && !resized && video.generation() == drawn_generation_) return;
    window_columns_ = columns;
    window_rows_ = rows;
    layout_ = console_layout(columns, rows, video.columns(), video.rows());

    // The whole window at once: black around the PC's screen, or the notice alone.
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) *
                                 static_cast<std::size_t>(rows));
    for (CHAR_INFO& c : cells) {
        c.Char.UnicodeChar = L' ';
        c.Attributes = 0x07;
    }
    // Cells lie row by row: in a window 120 columns wide, column 5 of row 2 is cell 245.
    const auto at = [&](int column, int row) -> CHAR_INFO& {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    };
    if (layout_.fits) {
        for (int row = 0; row < layout_.rows_shown; ++row) {
            for (int column = 0; column < layout_.pc_columns; ++column) {
                const pc::Cell cell = video.cell(column, row);
                CHAR_INFO& c = at(layout_.origin_column + column, layout_.origin_row + row);
                // Character 0 is drawn as a space.
                c.Char.UnicodeChar =
                    static_cast<WCHAR>(cell.ch == 0 ? U' ' : cp437_to_unicode(cell.ch));
                // The console's attribute bits are the PC's: foreground in 0-3, background in
                // 4-7 (bit 7 a bright background, as with blinking off).
                c.Attributes = cell.attr;
            }
        }
    } else {
        const std::wstring notice =
            utf8_to_utf16(console_size_notice(columns, rows, video.columns()));
        // Cut at the window's width, since the next cell would belong to the second row.
        for (std::size_t i = 0; i < notice.size() && i < static_cast<std::size_t>(columns); ++i) {
            at(static_cast<int>(i), 0).Char.UnicodeChar = notice[i];
        }
    }
    // A copy in the buffer's coordinates, which the call overwrites with the region it really
    // wrote.
    SMALL_RECT region = info.srWindow;
    WriteConsoleOutputW(board_, cells.data(),
                        COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &region);
    drawn_generation_ = video.generation();
    drawn_ = true;
}

// Text goes to the original buffer, so the board is left before the journal is replayed. If no
// board can be made, nothing is drawn this time.
void ConsoleHost::present(pc::Machine& pc) {
    if (pc.host_screen_showing()) {
        if (board_ != nullptr) leave_board();
        const std::vector<pc::ScreenEvent> events = pc.take_journal();
        if (events.empty()) return;
        std::string out;
        lines_.replay(events, out);
        write_console(out);
        return;
    }
    if (board_ == nullptr) enter_board();
    if (board_ != nullptr) draw_board(pc.video());
}

void ConsoleHost::ring_bell() {
    write_console("\a");
}

SessionSignals ConsoleHost::take_signals() {
    SessionSignals taken;
    add_stops(taken);
    return taken;
}

// Empties the console's queue without blocking: ReadConsoleInputW would wait on an empty queue, so
// the count is asked first. With 200 records waiting, one round takes 128 and the next 72.
void ConsoleHost::read_input(std::vector<SessionInput>& out) {
    std::array<INPUT_RECORD, 128> records{};
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return;
        DWORD read = 0;
        if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &read)) {
            return;
        }
        // One time serves all records of a round, as it is taken when they are read.
        const std::uint64_t read_us = clock_.now_us();
        for (DWORD i = 0; i < read; ++i) {
            const INPUT_RECORD& r = records[i];
            if (r.EventType == KEY_EVENT) {
                const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
                if (!k.bKeyDown) continue;
                const ConsoleKey key{k.wVirtualKeyCode, static_cast<char16_t>(k.uChar.UnicodeChar),
                                     k.dwControlKeyState};
                const std::optional<pc::KeyEntry> entry = console_key_entry(key);
                if (!entry) continue;
                // A held key may come as one record with a count: 3 gives three entries, and 0
                // still gives one.
                for (WORD n = 0; n < std::max<WORD>(k.wRepeatCount, 1); ++n) {
                    out.push_back(SessionInput::of_key(*entry, read_us));
                }
            } else if (r.EventType == MOUSE_EVENT) {
                // The mouse stands for the PC's only while its screen shows.
                const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
                // Wheel records are skipped before buttons_ is updated, because their
                // dwButtonState also carries the wheel's movement in its high half.
                if (board_ == nullptr || (m.dwEventFlags & MOUSE_WHEELED) != 0 ||
                    (m.dwEventFlags & MOUSE_HWHEELED) != 0) {
                    continue;
                }
                CONSOLE_SCREEN_BUFFER_INFO info{};
                GetConsoleScreenBufferInfo(board_, &info);
                // Mouse positions count from the buffer's corner, while the layout counts from the
                // window's.
                const int column = m.dwMousePosition.X - info.srWindow.Left;
                const int row = m.dwMousePosition.Y - info.srWindow.Top;
                const pc::CellPosition cell = console_pc_cell(layout_, column, row);
                // A record gives the state of all buttons, so changes are found against the last
                // one. Going from 1 (left) to 2 (right) gives a release of left, then a press of
                // right.
                for (const DWORD bit : CONSOLE_BUTTONS) {
                    const bool was = (buttons_ & bit) != 0;
                    const bool now = (m.dwButtonState & bit) != 0;
                    // A double click comes as a second press with the button already down.
                    const bool again = now && was && (m.dwEventFlags & DOUBLE_CLICK) != 0;
                    if (was == now && !again) continue;
                    // Releases still pass, at -1, -1, so a button pressed before the window became
                    // too small does not stay down for the program.
                    if (!layout_.fits && now) continue;  // no click reaches a board not shown
                    out.push_back(SessionInput::of_mouse(
                        now ? SessionInput::Action::press : SessionInput::Action::release,
                        button_bit(bit), layout_.fits ? cell.column : -1,
                        layout_.fits ? cell.row : -1, read_us));
                }
                if (layout_.fits && (m.dwEventFlags & MOUSE_MOVED) != 0) {
                    out.push_back(SessionInput::of_mouse(SessionInput::Action::motion, 0,
                                                         cell.column, cell.row, read_us));
                }
                buttons_ = m.dwButtonState;
            } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                // Drawn anew at the next look, in the window's new size.
                drawn_ = false;
            }
        }
    }
}

// Waits for input, a stop request or the given time, whichever is first, then takes what input
// there is. It can return with nothing added to out.
void ConsoleHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    std::array<HANDLE, 3> handles{};
    DWORD count = 0;
    handles[count++] = input_;
    if (void* wake = stop_signals::wake_event()) handles[count++] = wake;
    bool timed = false;
    if (until_us != FOREVER) {
        const std::uint64_t now = clock_.now_us();
        // The time has already come, but input that is waiting is still handed over.
        if (until_us <= now) {
            read_input(out);
            return;
        }
        // Without a timer, or if it cannot be set, the wait falls back on the timeout in
        // milliseconds below.
        if (void* timer = timer_ ? timer_->set(until_us - now) : nullptr; timer != nullptr) {
            handles[count++] = timer;
            timed = true;
        }
    }
    // Rounded up, so 2500 µs left waits 3 ms rather than ending early. The min keeps the unsigned
    // difference from wrapping when the clock has passed until_us since it was read above.
    const DWORD timeout =
        until_us == FOREVER || timed
            ? INFINITE
            : static_cast<DWORD>((until_us - std::min(until_us, clock_.now_us()) + 999) / 1000);
    WaitForMultipleObjects(count, handles.data(), FALSE, timeout);
    read_input(out);
}

void ConsoleHost::take_input(std::vector<SessionInput>& out) {
    read_input(out);
}

}  // namespace nb::host
