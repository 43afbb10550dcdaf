// Console services: text modes, windows, cursor, colours, output with wrap and scroll,
// keyboard, speaker, delay, clock and calendar, built on the emulated PC.
//
// Positions are 1-based and relative to the active window. Colours are the 16 PC text colours;
// backgrounds 0-7.
#pragma once

#include <cstdint>

#include "devices/text.hpp"

namespace nb {

namespace pc {
class Machine;
}

// The PC the console runs on. The entry point binds it before the program's first step.
void bind_machine(pc::Machine& machine);
pc::Machine& machine();

// How the program ends: every stop of its own carries its exit code to the entry point.
struct ProgramStop {
    int exit_code = 0;
};
[[noreturn]] void halt(int exit_code);
// The process has ended: the PC hands over to its host a last time.
void process_end();

// Takes the colours of the screen cell under the cursor as the start colours and the whole
// screen as the active window. Runs once, before the program's first step.
void console_start();

void set_text_mode(std::int16_t mode);  // 1 = 40 x 25 colour, 3 = 80 x 25 colour
void set_window(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void go_to(std::int16_t x, std::int16_t y);
std::int16_t where_x();
std::int16_t where_y();
void clear_window();
void delete_line();
void set_text_color(std::int16_t color);
void set_back_color(std::int16_t color);

void write_text(const Text& s);
void write_char(std::uint8_t ch);
void write_int(std::int32_t n);
void write_real(double x, std::int16_t width, std::int16_t decimals);
void write_line_end();

bool key_pressed();
std::uint8_t read_key();

void tone_on(std::uint16_t hz);
void tone_off();
void wait_ms(std::uint16_t ms);

struct ClockTime {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t hundredths = 0;
};
struct CalendarDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t day_of_week = 0;  // 0 = Sunday
};
ClockTime get_time();
CalendarDate get_date();
// Nothing on the screen changes, unless input comes, before the clock has moved on `hundredths`
// hundredths from the last get_time: the PC may idle until then.
void screen_unchanged_for(std::int16_t hundredths);

// The size of the largest free block of the heap, in bytes.
std::uint32_t largest_free_block();

// x in fixed point with `decimals` decimals (0: the nearest whole number, no point), halves
// rounded away from zero, right-aligned in at least `width` columns.
Text real_text(double x, int width, int decimals);

// The console's current text attribute (foreground, background and blink bits).
std::uint8_t text_attribute();

}  // namespace nb
