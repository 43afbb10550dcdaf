// The program's own small operations on the mouse driver (interrupt 33h), the video BIOS
// (interrupt 10h), DOS (interrupt 21h) and the text screen memory.
#pragma once

#include <array>
#include <cstdint>

namespace nb {

// The text screen as the program found it: the first 4000 bytes of screen memory (80 x 25
// cells, each a character byte then an attribute byte) and the cursor as where_x and where_y
// report it.
struct ScreenSnapshot {
    std::array<std::uint8_t, 4000> cells{};
    std::uint8_t cursor_x = 1;
    std::uint8_t cursor_y = 1;
};
static_assert(sizeof(ScreenSnapshot) == 4002);

void mouse_reset();  // stops the program when no mouse is installed
void mouse_show();
void mouse_hide();
// Row and column in units of 8 on the driver's virtual screen: in the 40-column mode the text
// row (0-24) and twice the text column (0-78). Buttons: bit 0 left, 1 right, 2 middle.
void mouse_read(std::uint16_t& row, std::uint16_t& column, std::uint16_t& buttons);
void mouse_move_to(std::int16_t row, std::int16_t column);

void cursor_hide();
void cursor_restore();
void bright_backgrounds_on();
void blink_on();
void put_char_here(std::uint8_t ch);
void flush_keyboard();
void beep();
void colors_plain();  // yellow on black
void colors_board();  // white on light grey

void save_screen(ScreenSnapshot& snapshot);
void restore_screen(const ScreenSnapshot& snapshot);

}  // namespace nb
