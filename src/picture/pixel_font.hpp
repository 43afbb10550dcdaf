// The screen font of the pixel picture: the 256 glyphs of code page 437, 8 pixels wide and 16
// rows high, one byte to a row, its top bit the leftmost pixel.
//
// The glyphs come from console-data's default8x16 (a VGA-style 8 x 16 font holding all 256
// code page 437 glyphs), distributed under the GPL version 2 as console-data's copyright file
// states; the build converts the installed font (see cmake/pc_font.cmake).
#pragma once

#include <array>
#include <cstdint>

namespace nb::host {

inline constexpr int GLYPH_WIDTH = 8;
inline constexpr int GLYPH_HEIGHT = 16;
inline constexpr int GLYPH_COUNT = 256;

// Row `scan_line` (0 at the top, 0-15) of the glyph of `code`.
std::uint8_t glyph_row(std::uint8_t code, int scan_line);

// True when the glyph of `code` sets no pixel.
bool glyph_blank(std::uint8_t code);

}  // namespace nb::host
