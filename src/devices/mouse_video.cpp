#include "devices/mouse_video.hpp"

#include "devices/console.hpp"
#include "pc/machine.hpp"

namespace nb {

namespace {

// Every call fills a fresh, zeroed register set, so registers not named are zero.
pc::Registers call(pc::Interrupt number, pc::Registers regs) {
    machine().interrupt(number, regs);
    return regs;
}

pc::Registers mouse_call(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    pc::Registers regs;
    regs.ax = function;
    regs.cx = cx;
    regs.dx = dx;
    return call(pc::Interrupt::mouse_driver, regs);
}

std::uint8_t video_mode() {
    pc::Registers regs;
    regs.ax = 0x0F00;
    return pc::low_byte(call(pc::Interrupt::video_bios, regs).ax);
}

// Mode 7 (monochrome) has its screen at B000h, every other mode at B800h.
std::uint16_t screen_segment() {
    return video_mode() == pc::MODE_80X25_MONO ? pc::SEGMENT_MONO : pc::SEGMENT_COLOUR;
}

// The keyboard flush sets only AH and AL; the rest of its register set is left as it stands.
pc::Registers flush_regs;

}  // namespace

void mouse_reset() {
    // AX = FFFFh: a driver with a mouse installed. The button count in BX is not used.
    if (mouse_call(0x0000).ax != 0xFFFF) {
        write_text("hardware/driver not installed");
        write_line_end();
        halt(0);
    }
}

void mouse_show() {
    mouse_call(0x0001);
}

void mouse_hide() {
    mouse_call(0x0002);
}

void mouse_read(std::uint16_t& row, std::uint16_t& column, std::uint16_t& buttons) {
    const pc::Registers regs = mouse_call(0x0003);
    row = static_cast<std::uint16_t>(regs.dx >> 3);
    column = static_cast<std::uint16_t>(regs.cx >> 3);
    buttons = regs.bx;
}

void mouse_move_to(std::int16_t row, std::int16_t column) {
    mouse_call(0x0004, static_cast<std::uint16_t>(column * 8), static_cast<std::uint16_t>(row * 8));
}

void cursor_hide() {
    pc::Registers regs;
    regs.ax = 0x0100;
    regs.cx = 0x2020;  // start line with bit 5 set: no cursor
    call(pc::Interrupt::video_bios, regs);
}

void cursor_restore() {
    const std::uint8_t end_line = video_mode() == pc::MODE_80X25_MONO ? 13 : 7;
    pc::Registers regs;
    regs.ax = 0x0100;
    regs.cx = end_line;  // CH = 0: a block over the whole cell
    call(pc::Interrupt::video_bios, regs);
}

void bright_backgrounds_on() {
    pc::Registers regs;
    regs.ax = 0x1003;
    regs.bx = 0;
    call(pc::Interrupt::video_bios, regs);
}

void blink_on() {
    pc::Registers regs;
    regs.ax = 0x1003;
    regs.bx = 1;
    call(pc::Interrupt::video_bios, regs);
}

void put_char_here(std::uint8_t ch) {
    pc::Registers regs;
    regs.ax = static_cast<std::uint16_t>(0x0A00 | ch);
    regs.bx = 0;  // page 0
    regs.cx = 1;  // once
    call(pc::Interrupt::video_bios, regs);
}

void flush_keyboard() {
    pc::set_high(flush_regs.ax, 0x0C);
    pc::set_low(flush_regs.ax, 0x00);
    machine().interrupt(pc::Interrupt::dos, flush_regs);
}

void beep() {
    write_char(7);
}

void colors_plain() {
    set_text_color(14);
    set_back_color(0);
}

void colors_board() {
    set_text_color(15);
    set_back_color(7);
}

void save_screen(ScreenSnapshot& snapshot) {
    machine().read_memory(screen_segment(), 0, snapshot.cells);
    snapshot.cursor_x = static_cast<std::uint8_t>(where_x());
    snapshot.cursor_y = static_cast<std::uint8_t>(where_y());
}

void restore_screen(const ScreenSnapshot& snapshot) {
    machine().write_memory(screen_segment(), 0, snapshot.cells);
    go_to(snapshot.cursor_x, snapshot.cursor_y);
}

}  // namespace nb
