// Text in a window: cut to the window's capacity, broken into pieces one character shorter than
// the interior is wide, each piece on the next free interior line, scrolling when all are used.
#pragma once

#include <cstdint>

#include "devices/text.hpp"

namespace nb {

// Writes text into window n. Afterwards the interior of n is the active console window, the
// window's colours are current and the cursor stands after the last character written.
void window_write(std::int16_t n, const Text& text);

// Blanks the interior of window n in its background colour and sets its line count to 0.
void window_clear(std::int16_t n);

// Deletes the top interior line of window n (the interior must be the active window) and puts
// the cursor at the start of the last line.
void window_scroll(std::int16_t n);

}  // namespace nb
