// What one text cell looks like on the adapter: the glyph, its two colours, underline and the
// cursor's scan lines, from the cell's character and attribute and the adapter's state.
#pragma once

#include <cstdint>

#include "pc/video.hpp"

namespace nb::host {

// The two blink phases, which the host keeps by its clock (see blink_timing.hpp).
struct BlinkPhases {
    bool characters_on = true;  // characters with the blink bit show
    bool cursor_on = true;      // the text cursor shows
    friend bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

// Scan lines 0-15 of the picture's 16-line cell; first > last draws no cursor.
struct CursorLines {
    int first = 1;
    int last = 0;
    bool drawn() const { return first <= last; }
    friend bool operator==(const CursorLines&, const CursorLines&) = default;
};

struct CellLook {
    std::uint8_t ch = ' ';
    std::uint8_t foreground = 7;  // colour 0-15
    std::uint8_t background = 0;  // colour 0-15
    bool glyph_shown = true;      // false in the off phase of a blinking character
    bool underline = false;       // monochrome attribute x1h
    CursorLines cursor;
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The scan line the monochrome underline takes in the 16-line cell.
inline constexpr int UNDERLINE_LINE = 14;

// A cell in a colour mode: bits 0-3 the foreground, 4-6 the background, bit 7 blink (`blink`
// true) or the bright half of the background.
CellLook colour_look(pc::Cell cell, bool blink, BlinkPhases phases);

// A cell in the monochrome mode, kept simple: background 7 with foreground 0 is reverse video
// (black on light grey, white with a bright background); otherwise light grey on black, white
// with bit 3, black for foreground 0, underlined for foreground 1.
CellLook mono_look(pc::Cell cell, bool blink, BlinkPhases phases);

// The cursor of the adapter's shape. Its start and end count scan lines of the adapter's own
// cell (8 lines in the colour modes, 14 in the monochrome mode); they are stretched to the
// picture's 16. A start beyond the end, or below the cell, shows no cursor.
CursorLines cursor_lines(std::uint8_t start, std::uint8_t end, std::uint8_t mode);

// The mouse driver's default text pointer: the cell under it shows as
// (cell word AND 77FFh) XOR 7700h, the word being attribute * 256 + character: the character
// stays, the attribute loses bits 3 and 7 and its two colours are inverted.
inline constexpr std::uint16_t POINTER_SCREEN_MASK = 0x77FF;
inline constexpr std::uint16_t POINTER_CURSOR_MASK = 0x7700;
pc::Cell under_pointer(pc::Cell cell);

}  // namespace nb::host
