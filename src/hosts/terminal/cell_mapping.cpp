#include "hosts/terminal/cell_mapping.hpp"

#include <algorithm>

#include "hosts/common/cp437.hpp"

namespace nb::host {

namespace {

// The CGA palette in xterm's 256 colours: the nearest entry of its colour cube or grey ramp.
constexpr std::array<int, 16> CGA_IN_256 = {
    16,   // 0 black          #000000
    19,   // 1 blue           #0000AA -> #0000AF
    34,   // 2 green          #00AA00 -> #00AF00
    37,   // 3 cyan           #00AAAA -> #00AFAF
    124,  // 4 red            #AA0000 -> #AF0000
    127,  // 5 magenta        #AA00AA -> #AF00AF
    130,  // 6 brown          #AA5500 -> #AF5F00
    248,  // 7 light grey     #AAAAAA -> #A8A8A8
    240,  // 8 dark grey      #555555 -> #585858
    63,   // 9 light blue     #5555FF -> #5F5FFF
    83,   // 10 light green   #55FF55 -> #5FFF5F
    87,   // 11 light cyan    #55FFFF -> #5FFFFF
    203,  // 12 light red     #FF5555 -> #FF5F5F
    207,  // 13 light magenta #FF55FF -> #FF5FFF
    227,  // 14 yellow        #FFFF55 -> #FFFF5F
    231,  // 15 white         #FFFFFF
};

// The PC orders colour bits blue 1, green 2, red 4; ANSI orders them red 1, green 2, blue 4.
int ansi_of(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8);
}

// What reaches the right edge of a box-drawing glyph: nothing, a single or a double line.
enum class RightArm : std::uint8_t { none, single, twin };

RightArm right_arm(std::uint8_t code) {
    switch (code) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC4:
        case 0xC5:  // └ ┴ ┬ ├ ─ ┼
        case 0xC7:
        case 0xD0:
        case 0xD2:
        case 0xD3:
        case 0xD6:
        case 0xD7:  // ╟ ╨ ╥ ╙ ╓ ╫
        case 0xDA:  // ┌
            return RightArm::single;
        case 0xC6:
        case 0xC8:
        case 0xC9:
        case 0xCA:
        case 0xCB:
        case 0xCC:  // ╞ ╚ ╔ ╩ ╦ ╠
        case 0xCD:
        case 0xCE:
        case 0xCF:
        case 0xD1:
        case 0xD4:
        case 0xD5:  // ═ ╬ ╧ ╤ ╘ ╒
        case 0xD8:  // ╪
            return RightArm::twin;
        default:
            return RightArm::none;
    }
}

constexpr char32_t FULL_BLOCK = U'\u2588';
constexpr char32_t FULLWIDTH_OFFSET = 0xFF01 - 0x21;  // "!" U+0021 -> "！" U+FF01

}  // namespace

ColourDepth colour_depth_for(int colours) {
    if (colours >= 256) return ColourDepth::palette256;
    if (colours >= 16) return ColourDepth::sixteen;
    if (colours >= 8) return ColourDepth::eight;
    return ColourDepth::none;
}

int terminal_colour(int pc_colour, ColourDepth depth) {
    pc_colour &= 15;
    switch (depth) {
        case ColourDepth::palette256:
            return CGA_IN_256[static_cast<std::size_t>(pc_colour)];
        case ColourDepth::sixteen:
            return ansi_of(pc_colour);
        case ColourDepth::eight:
            return ansi_of(pc_colour) & 7;
        case ColourDepth::none:
            return -1;
    }
    return -1;
}

TermStyle style_of(std::uint8_t attr, bool blink_mode, ColourDepth depth,
                   std::optional<std::uint8_t> default_attr) {
    TermStyle s;
    const int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if ((attr & 0x80) != 0) {
        if (blink_mode) {
            s.blink = true;
        } else {
            bg |= 8;
        }
    }
    if (default_attr && attr == *default_attr) return s;
    switch (depth) {
        case ColourDepth::palette256:
        case ColourDepth::sixteen:
            s.fg = terminal_colour(fg, depth);
            s.bg = terminal_colour(bg, depth);
            break;
        case ColourDepth::eight:
            s.fg = terminal_colour(fg, depth);
            s.bg = terminal_colour(bg, depth);
            s.bold = (fg & 8) != 0;
            break;
        case ColourDepth::none:
            s.bold = (fg & 8) != 0;
            s.reverse = bg != 0;
            break;
    }
    return s;
}

char32_t single_glyph(std::uint8_t code) {
    return cp437_to_unicode(code);
}

DoubledGlyph doubled_glyph(std::uint8_t code) {
    if (code > 0x20 && code < 0x7F) return {static_cast<char32_t>(code) + FULLWIDTH_OFFSET, 0};
    const char32_t glyph = cp437_to_unicode(code);
    switch (right_arm(code)) {
        case RightArm::single:
            return {glyph, cp437_to_unicode(0xC4)};
        case RightArm::twin:
            return {glyph, cp437_to_unicode(0xCD)};
        case RightArm::none:
            break;
    }
    switch (code) {
        case 0xB0:
        case 0xB1:
        case 0xB2:  // ░ ▒ ▓
        case 0xDB:
        case 0xDC:
        case 0xDF:  // █ ▄ ▀
            return {glyph, glyph};
        case 0xDD:
            return {FULL_BLOCK, U' '};  // ▌ the cell's left half
        case 0xDE:
            return {U' ', FULL_BLOCK};  // ▐ the cell's right half
        default:
            return {glyph, U' '};
    }
}

Layout layout_for(int terminal_columns, int terminal_rows, int pc_columns, int pc_rows) {
    Layout l;
    l.pc_columns = pc_columns;
    l.cell_width = pc_columns * 2 <= terminal_columns ? 2 : 1;
    if (pc_columns >= 80) l.cell_width = 1;
    l.rows_shown = std::min(pc_rows, terminal_rows);
    const int rows_needed = std::min(pc_rows, SMALLEST_ROWS);
    l.fits = terminal_columns >= pc_columns && terminal_rows >= rows_needed;
    if (!l.fits) return l;
    l.origin_column = (terminal_columns - pc_columns * l.cell_width) / 2;
    l.origin_row = (terminal_rows - l.rows_shown) / 2;
    return l;
}

PcCell pc_cell_at(const Layout& layout, int terminal_column, int terminal_row) {
    const int dx = terminal_column - layout.origin_column;
    const int column = dx < 0 ? 0 : dx / layout.cell_width;
    return {std::clamp(column, 0, layout.pc_columns - 1),
            std::clamp(terminal_row - layout.origin_row, 0, std::max(layout.rows_shown - 1, 0))};
}

}  // namespace nb::host
