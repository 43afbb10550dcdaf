/*
 * Gives the game a text console, keyboard, clock and speaker on top of one bound pc::Machine.
 * bind_machine has to come first, since the rest reaches the machine through its pointer;
 * console_start then takes the window and colours from the screen. Text passes check_break once
 * per call and then put for each character, which wraps and scrolls within the window. A pending
 * break, like halt, leaves by a thrown ProgramStop. The window and colours live in one
 * ConsoleState, while the cursor is the machine's.
 */
#include "devices/console.hpp"

#include <cmath>

#include "devices/real_digits.hpp"
#include "pc/machine.hpp"

namespace nb {

namespace {

// Not owned, and dereferenced without a check: null until bind_machine is called.
pc::Machine* bound_machine = nullptr;

// The console's own state, as a text-mode console library keeps it: the active window in
// 0-based screen cells (inclusive), the current and start attributes, and the scan code an
// extended key left for the next read_key.
struct ConsoleState {
    int left = 0;
    int top = 0;
    int right = 79;
    int bottom = 24;
    std::uint8_t attr = pc::ATTR_NORMAL;
    std::uint8_t start_attr = pc::ATTR_NORMAL;
    int held_scan = -1;
};
ConsoleState console;

pc::Registers video_call(pc::Registers regs) {
    machine().interrupt(pc::Interrupt::video_bios, regs);
    return regs;
}

void whole_screen_window() {
    const auto& video = machine().video();
    console.left = 0;
    console.top = 0;
    console.right = video.columns() - 1;
    console.bottom = video.rows() - 1;
}

void scroll_window_up() {
    machine().scroll_up(console.left, console.top, console.right, console.bottom, 1, console.attr);
}

// One character of console output at the cursor; the cursor moves as a teletype's does,
// within the active window.
void put(std::uint8_t ch) {
    auto& pc = machine();
    int column = pc.video().cursor_column();
    int row = pc.video().cursor_row();
    switch (ch) {
        case 7: {  // BEL: the BIOS teletype rings the bell; nothing is shown
            pc::Registers regs;
            regs.ax = 0x0E07;
            video_call(regs);
            return;
        }
        case 8:
            if (column > console.left) --column;
            break;
        case 10:
            // Moves down in the same column; going back to the left edge takes a 13 as well, so a
            // line end is both.
            ++row;
            break;
        case 13:
            column = console.left;
            break;
        default:
            pc.put_cell(column, row, pc::Cell{ch, console.attr});
            // Wraps as soon as the last column is filled: in an 80 by 25 window a character at
            // column 79, row 24 gives column 0, row 25, so the window scrolls up and the cursor
            // ends at column 0, row 24.
            if (++column > console.right) {
                column = console.left;
                ++row;
            }
            break;
    }
    if (row > console.bottom) {
        scroll_window_up();
        row = console.bottom;
    }
    pc.set_cursor(column, row);
}

// The break key acts at the next console write or key read: "^C", a line end, exit code 255.
void check_break() {
    auto& pc = machine();
    if (!pc.break_pending()) return;
    // Calls put directly, since write_text would come back to check_break.
    for (const std::uint8_t ch :
         {std::uint8_t{'^'}, std::uint8_t{'C'}, std::uint8_t{13}, std::uint8_t{10}}) {
        put(ch);
    }
    halt(255);
}

}  // namespace

void bind_machine(pc::Machine& m) {
    bound_machine = &m;
}

pc::Machine& machine() {
    return *bound_machine;
}

void process_end() {
    bound_machine->stop();
}

void halt(int exit_code) {
    throw ProgramStop{exit_code};
}

void console_start() {
    console = ConsoleState{};
    whole_screen_window();
    const auto& video = machine().video();
    // The attribute under the cursor becomes the start colour, which set_text_mode goes back to.
    console.start_attr = video.cell(video.cursor_column(), video.cursor_row()).attr;
    console.attr = console.start_attr;
}

void set_text_mode(std::int16_t mode) {
    pc::Registers regs;
    regs.ax = static_cast<std::uint16_t>(mode & 0xFF);
    video_call(regs);
    whole_screen_window();
    console.attr = console.start_attr;
}

void set_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    const auto& video = machine().video();
    // Bounds are 1-based and inclusive; a window that does not fit the screen is ignored, leaving
    // the old window and the cursor alone.
    if (x1 < 1 || y1 < 1 || x2 > video.columns() || y2 > video.rows() || x1 > x2 || y1 > y2) {
        return;
    }
    console.left = x1 - 1;
    console.top = y1 - 1;
    console.right = x2 - 1;
    console.bottom = y2 - 1;
    machine().set_cursor(console.left, console.top);
}

void go_to(std::int16_t x, std::int16_t y) {
    // x and y count from the window's corner: with columns 10 to 19 active, x = 1 is column 10, x
    // = 10 is column 19 and x = 11 is ignored.
    if (x < 1 || y < 1 || x - 1 > console.right - console.left ||
        y - 1 > console.bottom - console.top) {
        return;
    }
    machine().set_cursor(console.left + x - 1, console.top + y - 1);
}

std::int16_t where_x() {
    return static_cast<std::int16_t>(machine().video().cursor_column() - console.left + 1);
}

std::int16_t where_y() {
    return static_cast<std::int16_t>(machine().video().cursor_row() - console.top + 1);
}

void clear_window() {
    machine().scroll_up(console.left, console.top, console.right, console.bottom, 0, console.attr);
    machine().set_cursor(console.left, console.top);
}

void delete_line() {
    auto& pc = machine();
    pc.scroll_up(console.left, pc.video().cursor_row(), console.right, console.bottom, 1,
                 console.attr);
}

// The background stays: attribute 0x17 with colour 14 gives 0x10 | 0x0E = 0x1E. Bits 4 to 6 of the
// colour are dropped.
void set_text_color(std::int16_t color) {
    // Foreground bits 0-3; a colour with bit 7 (blink) sets the attribute's top bit.
    console.attr = static_cast<std::uint8_t>((console.attr & 0x70) | (color & 0x8F));
}

void set_back_color(std::int16_t color) {
    console.attr = static_cast<std::uint8_t>((console.attr & 0x8F) | ((color & 0x07) << 4));
}

std::uint8_t text_attribute() {
    return console.attr;
}

void write_text(const Text& s) {
    // Checked once for the whole string, so a break that comes during it waits for the next write
    // or read.
    check_break();
    for (const char c : s) put(static_cast<std::uint8_t>(c));
}

void write_char(std::uint8_t ch) {
    check_break();
    put(ch);
}

void write_int(std::int32_t n) {
    write_text(std::to_string(n));
}

void write_real(double x, std::int16_t width, std::int16_t decimals) {
    write_text(real_text(x, width, decimals));
}

void write_line_end() {
    check_break();
    put(13);
    put(10);
}

Text real_text(double x, int width, int decimals) {
    if (!std::isfinite(x)) return Text(x != x ? "NaN" : (x < 0 ? "-Inf" : "Inf"));
    const std::string digits = rounded_digits(x, decimals);
    // A negative value that rounds to zero loses its sign: -0.04 with one decimal gives 0.0, not
    // -0.0.
    bool zero = true;
    for (const char c : digits) {
        if (c >= '1' && c <= '9') zero = false;
    }
    Text out = (x < 0 && !zero) ? "-" + digits : digits;
    if (static_cast<int>(out.size()) < width) {
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    }
    return out;
}

bool key_pressed() {
    if (console.held_scan >= 0) return true;
    pc::Registers regs;
    regs.ax = 0x0100;
    machine().interrupt(pc::Interrupt::keyboard_bios, regs);
    return (regs.flags & pc::FLAG_ZERO) == 0;
}

// An extended key takes two calls: for AX = 0x4800 (Up) the first returns 0 and holds 0x48, the
// second returns 0x48 without asking the BIOS.
std::uint8_t read_key() {
    check_break();
    if (console.held_scan >= 0) {
        const auto scan = static_cast<std::uint8_t>(console.held_scan);
        console.held_scan = -1;
        return scan;
    }
    pc::Registers regs;
    regs.ax = 0x0000;
    machine().interrupt(pc::Interrupt::keyboard_bios, regs);
    // Checked again after the wait, because the break may have come while no key was there.
    check_break();
    const std::uint8_t code = pc::low_byte(regs.ax);
    if (code == 0) console.held_scan = pc::high_byte(regs.ax);
    return code;
}

// The PC's timer runs at 1193182 Hz: 18 Hz would need a divisor of 66287, more than 65535, while
// 19 Hz needs 62799.
void tone_on(std::uint16_t hz) {
    // The timer's divisor for 18 Hz or less does not fit in 16 bits: the speaker stays as it was.
    if (hz <= 18) return;
    auto& pc = machine();
    pc.speaker().turn_on(hz, pc.event_time_us());
}

void tone_off() {
    auto& pc = machine();
    pc.speaker().turn_off(pc.event_time_us());
}

void wait_ms(std::uint16_t ms) {
    machine().delay_ms(ms);
}

ClockTime get_time() {
    pc::Registers regs;
    regs.ax = 0x2C00;
    machine().interrupt(pc::Interrupt::dos, regs);
    // DOS packs two fields into each register: CX = 0x0905 is hour 9, minute 5, and DX holds
    // seconds and hundredths the same way.
    return ClockTime{pc::high_byte(regs.cx), pc::low_byte(regs.cx), pc::high_byte(regs.dx),
                     pc::low_byte(regs.dx)};
}

CalendarDate get_date() {
    pc::Registers regs;
    regs.ax = 0x2A00;
    machine().interrupt(pc::Interrupt::dos, regs);
    return CalendarDate{regs.cx, pc::high_byte(regs.dx), pc::low_byte(regs.dx),
                        pc::low_byte(regs.ax)};
}

void screen_unchanged_for(std::int16_t hundredths) {
    // Zero and negative counts become 1; without the lower bound -1 would turn into 65535 in the
    // cast.
    machine().screen_unchanged_for(
        static_cast<std::uint16_t>(std::max<std::int16_t>(hundredths, 1)));
}

std::uint32_t largest_free_block() {
    return machine().largest_free_block();
}

}  // namespace nb
