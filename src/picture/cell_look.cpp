/*
 * Turns a cell's character and attribute bytes into colours, glyph visibility and underline, with
 * one decoder for colour modes and one for monochrome. Both leave the look's cursor at its undrawn
 * default; cursor_lines works that out separately. Nothing is stored between calls, so blinking
 * depends wholly on the phases passed in.
 */
#include "picture/cell_look.hpp"

#include <algorithm>

#include "picture/pixel_font.hpp"

namespace nb::host {

namespace {

constexpr std::uint8_t ATTR_TOP_BIT = 0x80;
constexpr std::uint8_t ATTR_INTENSITY = 0x08;
constexpr std::uint8_t CURSOR_LINE_BITS = 0x1F;  // bits 5-6 of the start say hidden / blink
using enum pc::Colour;

}  // namespace

CellLook colour_look(pc::Cell cell, bool blink, BlinkPhases phases) {
    CellLook look;
    look.ch = cell.ch;
    look.foreground = cell.attr & 0x0F;
    look.background = (cell.attr >> 4) & 0x07;
    // Attribute 9Eh is yellow on blue (1) that blinks, or steady on light blue (9) when blink is
    // off.
    if ((cell.attr & ATTR_TOP_BIT) != 0) {
        if (blink) {
            look.glyph_shown = phases.characters_on;
        } else {
            look.background = static_cast<std::uint8_t>(look.background | 0x08);
        }
    }
    return look;
}

CellLook mono_look(pc::Cell cell, bool blink, BlinkPhases phases) {
    const int foreground = cell.attr & 0x07;
    const int background = (cell.attr >> 4) & 0x07;
    const bool top_bit = (cell.attr & ATTR_TOP_BIT) != 0;
    CellLook look;
    look.ch = cell.ch;
    // Bit 3 is already masked off, so 78h counts as reverse video too, and 08h below stays black
    // on black.
    if (background == 7 && foreground == 0) {
        look.foreground = BLACK;
        look.background = top_bit && !blink ? WHITE : LIGHT_GREY;
    } else {
        look.foreground = foreground == 0                     ? BLACK
                          : (cell.attr & ATTR_INTENSITY) != 0 ? WHITE
                                                              : LIGHT_GREY;
        look.background = BLACK;
        look.underline = foreground == 1;
    }
    if (top_bit && blink) look.glyph_shown = phases.characters_on;
    return look;
}

CursorLines cursor_lines(std::uint8_t start, std::uint8_t end, std::uint8_t mode) {
    const int adapter_lines = mode == pc::MODE_80X25_MONO ? 14 : 8;
    const int first = start & CURSOR_LINE_BITS;
    const int last = std::min(end & CURSOR_LINE_BITS, adapter_lines - 1);
    if (first > last) return {};
    return {first * GLYPH_HEIGHT / adapter_lines, (last + 1) * GLYPH_HEIGHT / adapter_lines - 1};
}

pc::Cell under_pointer(pc::Cell cell) {
    // Light grey on black, 07h, turns into 70h.
    const auto word = static_cast<std::uint16_t>(cell.attr << 8 | cell.ch);
    const auto shown =
        static_cast<std::uint16_t>((word & POINTER_SCREEN_MASK) ^ POINTER_CURSOR_MASK);
    return {static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8)};
}

}  // namespace nb::host
