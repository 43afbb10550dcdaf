// How PC screen cells become terminal cells: glyphs, the doubled 40-column mode, colours, and
// where the PC's screen stands on a terminal of a given size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nb::host {

// What the terminal can show of colour, from its terminfo "colors".
enum class ColourDepth : std::uint8_t {
    none,        // monochrome: reverse video for a coloured background, bold for bright text
    eight,       // ANSI 0-7: bold for bright text, backgrounds lose their bright bit
    sixteen,     // ANSI 0-15
    palette256,  // xterm's 256 colours: the CGA palette itself
};

ColourDepth colour_depth_for(int colours);

// The terminal colour that shows PC colour 0-15 (blue 1, green 2, red 4, bright 8). With
// eight colours the bright bit is left to bold; with none there is no colour (-1).
int terminal_colour(int pc_colour, ColourDepth depth);

// How a cell's attribute looks on the terminal. A colour of -1 is the terminal's default.
struct TermStyle {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const TermStyle&, const TermStyle&) = default;
};

// The attribute byte (bits 0-3 foreground, 4-6 background, 7 blink or bright background as
// `blink_mode` says). With `default_attr` set, that attribute shows in the terminal's own
// default colours (the start colours of the host's own screen).
TermStyle style_of(std::uint8_t attr, bool blink_mode, ColourDepth depth,
                   std::optional<std::uint8_t> default_attr = std::nullopt);

// What one PC cell shows in a single terminal column.
char32_t single_glyph(std::uint8_t code);

// What one PC cell shows across two terminal columns in the doubled 40-column mode. Text
// (codes 33-126) takes its fullwidth form, one character two columns wide, so numbers and words
// read as the PC showed them (second = 0). A glyph whose line reaches the cell's right edge
// carries it across the second half (═ ╔ ╚ give ═ there; ║ ╗ ╝ a blank), so frames stay
// unbroken; blocks that fill the cell fill both halves.
struct DoubledGlyph {
    char32_t first = U' ';
    char32_t second = U' ';  // 0: `first` is two columns wide
    friend bool operator==(const DoubledGlyph&, const DoubledGlyph&) = default;
};
DoubledGlyph doubled_glyph(std::uint8_t code);

// Where the PC's screen stands on the terminal. The PC's row 25 is blank on every screen the
// program shows, so 24 terminal rows are enough: the last PC row is left out then.
struct Layout {
    bool fits = false;
    int cell_width = 1;     // terminal columns per PC cell: 2 in the doubled 40-column mode
    int origin_column = 0;  // terminal cell of the PC's upper left cell, 0-based
    int origin_row = 0;
    int pc_columns = 80;
    int rows_shown = 25;
};

inline constexpr int SMALLEST_ROWS = 24;

Layout layout_for(int terminal_columns, int terminal_rows, int pc_columns, int pc_rows);

// The PC cell under a terminal cell (clamped onto the PC's screen), 0-based column and row.
struct PcCell {
    int column = 0;
    int row = 0;
    friend bool operator==(const PcCell&, const PcCell&) = default;
};
PcCell pc_cell_at(const Layout& layout, int terminal_column, int terminal_row);

}  // namespace nb::host
