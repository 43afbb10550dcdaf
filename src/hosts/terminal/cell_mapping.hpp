// How PC screen cells become terminal cells: glyphs, the doubled 40-column mode, colours, and
// where the PC's screen stands on a terminal of a given size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/video.hpp"

namespace nb::host {

// What the terminal can show of colour, from its terminfo "colors" and COLORTERM.
enum class ColourDepth : std::uint8_t {
    none,        // monochrome: reverse video for a coloured background, bold for bright text
    eight,       // ANSI 0-7: bold for bright text, backgrounds lose their bright bit
    sixteen,     // ANSI 0-15
    palette256,  // xterm's 256 colours: the nearest entries to the CGA palette
    direct,      // 24-bit colour: the CGA palette itself
};

// `truecolor`: COLORTERM says "truecolor" or "24bit". An entry with 2^24 colours is direct.
ColourDepth colour_depth_for(int colours, bool truecolor = false);

// A 24-bit colour in a TermStyle: this flag over 0xRRGGBB.
inline constexpr int RGB_COLOUR = 0x1000000;

// The CGA palette, 0xRRGGBB for PC colours 0-15.
int cga_rgb(int pc_colour);

// The terminal colour that shows PC colour 0-15 (blue 1, green 2, red 4, bright 8). With
// eight colours the bright bit is left to bold; with none there is no colour (-1); in direct
// colour it is RGB_COLOUR | 0xRRGGBB.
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
//
// With 8 and 16 colours the mapping is chosen for legibility, not likeness: the ANSI colours of
// terminals differ most from CGA's where CGA is dark and they are light (xterm's colour 3 is
// yellow, not brown; its colour 7 nearly white, not grey; green and cyan bright). So brown
// backgrounds show as red; light text (light grey, light green, light cyan, yellow, white) on
// green, cyan or light grey shows black; yellow on magenta shows white. Every pair the game
// shows then reads at least as well (contrast up to 4.5:1, WCAG's level for text) in xterm's
// and in the VGA palette (the Linux console's) as in 256 colours.
TermStyle style_of(std::uint8_t attr, bool blink_mode, ColourDepth depth,
                   std::optional<std::uint8_t> default_attr = std::nullopt);

// The lines of the notice that a terminal too small for the PC's screen shows instead: what
// it takes and what each size gives.
std::vector<std::string> size_notice(int columns, int rows, int pc_columns, int pc_rows);

// What one PC cell shows in a single terminal column.
char32_t single_glyph(std::uint8_t code);

// A PC row in the doubled 40-column mode, two terminal columns to a cell, drawn with the
// characters every monospace font has (code page 437's repertoire, one column each):
// - Text (every glyph but blanks, lines and blocks) stands together: a run of text cells in one
//   attribute, the blanks between its words included, keeps its characters side by side from where
//   the PC shows its first one, the first half of its cell ("12" reads as twelve, and what is
//   typed grows to the right in place); the rest of the run's doubled span is blank.
// - A line glyph stands in the half where its lines meet the cell's edges, and a horizontal line
//   carries on across the other half: "╔" and "╚" take the right half, "╗" and "╝" the left, "═"
//   and "╦" both. A vertical line ("║") takes the half of the corner or junction that ends it
//   above or below, so a frame sits tight and symmetrical around its interior, half a column
//   from it on either side, as on the PC's screen.
// - Blocks that fill the cell fill both halves; the half blocks "▌" and "▐" fill one half.
// The result has 2 x columns characters; the first form writes them into `out`, that many.
void doubled_row(const pc::VideoAdapter& video, int row, std::span<char32_t> out);
std::vector<char32_t> doubled_row(const pc::VideoAdapter& video, int row);
// Whether a code is a line glyph: the only cells whose doubled form depends on other rows.
bool is_line_glyph(std::uint8_t code);
// Whether a cell that changes from `was` to `now` changes its row's doubled form in one place
// only, its own character where the other one stood: text for text in the same attribute
// leaves the row's text runs as they were, and every line glyph's half.
bool doubled_in_place(pc::Cell was, pc::Cell now);
// The terminal column, from the row's left edge, where doubled_row puts the character of text
// cell `column`, from the row's screen memory alone (character and attribute byte of each cell).
int doubled_text_column(std::span<const std::uint8_t> row, int column);

// The terminal column (from the row's left edge) that stands for PC column `column` of `row`
// in the doubled mode: a cell of a text run, or the one right after a run (where a typed
// character appears next), follows the run's characters.
int doubled_column(const pc::VideoAdapter& video, int row, int column);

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
using PcCell = pc::CellPosition;
PcCell pc_cell_at(const Layout& layout, int terminal_column, int terminal_row);

}  // namespace nb::host
