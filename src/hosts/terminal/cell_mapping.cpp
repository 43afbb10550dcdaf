#include "hosts/terminal/cell_mapping.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "text/cp437.hpp"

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

using pc::CGA_RGB;
using enum pc::Colour;

// The colours an ANSI palette shows light: no dark text needs to change on them.
bool light_in_ansi(int pc_colour) {
    return pc_colour == LIGHT_GREY || pc_colour == LIGHT_GREEN || pc_colour == LIGHT_CYAN ||
           pc_colour == YELLOW || pc_colour == WHITE;
}

// With 8 or 16 colours: the background's colour, then the text's on it (see style_of).
std::pair<int, int> legible_pair(int fg, int bg) {
    const int base = bg & 7;
    if (base == BROWN) bg = (bg & 8) | RED;
    if (light_in_ansi(fg) && (base == GREEN || base == CYAN || base == LIGHT_GREY)) fg = BLACK;
    if (fg == YELLOW && base == MAGENTA) fg = WHITE;
    return {fg, bg};
}

// The PC orders colour bits blue 1, green 2, red 4; ANSI orders them red 1, green 2, blue 4.
int ansi_of(int pc_colour) {
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8);
}

// The lines of a box-drawing glyph (code page 437, 0xB3-0xDA) that reach each edge of its cell:
// 0 none, 1 a single line, 2 a double line.
struct Arms {
    std::uint8_t up, down, left, right;
};

constexpr std::array<Arms, 0xDA - 0xB3 + 1> LINE_ARMS = {{
    //  up down left right
    {1, 1, 0, 0},  // B3 │
    {1, 1, 1, 0},  // B4 ┤
    {1, 1, 2, 0},  // B5 ╡
    {2, 2, 1, 0},  // B6 ╢
    {0, 2, 1, 0},  // B7 ╖
    {0, 1, 2, 0},  // B8 ╕
    {2, 2, 2, 0},  // B9 ╣
    {2, 2, 0, 0},  // BA ║
    {0, 2, 2, 0},  // BB ╗
    {2, 0, 2, 0},  // BC ╝
    {2, 0, 1, 0},  // BD ╜
    {1, 0, 2, 0},  // BE ╛
    {0, 1, 1, 0},  // BF ┐
    {1, 0, 0, 1},  // C0 └
    {1, 0, 1, 1},  // C1 ┴
    {0, 1, 1, 1},  // C2 ┬
    {1, 1, 0, 1},  // C3 ├
    {0, 0, 1, 1},  // C4 ─
    {1, 1, 1, 1},  // C5 ┼
    {1, 1, 0, 2},  // C6 ╞
    {2, 2, 0, 1},  // C7 ╟
    {2, 0, 0, 2},  // C8 ╚
    {0, 2, 0, 2},  // C9 ╔
    {2, 0, 2, 2},  // CA ╩
    {0, 2, 2, 2},  // CB ╦
    {2, 2, 0, 2},  // CC ╠
    {0, 0, 2, 2},  // CD ═
    {2, 2, 2, 2},  // CE ╬
    {1, 0, 2, 2},  // CF ╧
    {2, 0, 1, 1},  // D0 ╨
    {0, 1, 2, 2},  // D1 ╤
    {0, 2, 1, 1},  // D2 ╥
    {2, 0, 0, 1},  // D3 ╙
    {1, 0, 0, 2},  // D4 ╘
    {0, 1, 0, 2},  // D5 ╒
    {0, 2, 0, 1},  // D6 ╓
    {2, 2, 1, 1},  // D7 ╫
    {1, 1, 2, 2},  // D8 ╪
    {1, 0, 1, 0},  // D9 ┘
    {0, 1, 0, 1},  // DA ┌
}};

bool is_line(std::uint8_t code) {
    return code >= 0xB3 && code <= 0xDA;
}

Arms arms_of(std::uint8_t code) {
    return LINE_ARMS[static_cast<std::size_t>(code - 0xB3)];
}

bool is_block(std::uint8_t code) {
    return (code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF);
}

bool is_blank(std::uint8_t code) {
    return code == 0 || code == ' ' || code == 0xFF;
}

// Text: a glyph that is neither blank, nor a line, nor a block.
bool is_text(std::uint8_t code) {
    return !is_blank(code) && !is_line(code) && !is_block(code);
}

// Whether a line glyph stands in the left half of its doubled cell.
enum class Half : std::uint8_t { left, right, both };

Half half_of(Arms a) {
    if (a.left != 0 && a.right != 0) return Half::both;
    if (a.right != 0) return Half::right;
    return Half::left;
}

// A purely vertical line takes the half of the glyph that ends it: the nearest line glyph above
// (then below) that is not purely vertical and that it joins.
Half vertical_half(const pc::VideoAdapter& video, int column, int row) {
    for (const int step : {-1, 1}) {
        for (int r = row + step; r >= 0 && r < video.rows(); r += step) {
            const std::uint8_t code = video.cell(column, r).ch;
            if (!is_line(code)) break;
            const Arms a = arms_of(code);
            if ((step < 0 ? a.down : a.up) == 0) break;
            if (a.left == 0 && a.right == 0) continue;
            const Half h = half_of(a);
            return h == Half::both ? Half::left : h;
        }
    }
    return Half::left;
}

constexpr char32_t FULL_BLOCK = U'\u2588';

// A horizontal line of the weight of arm `weight`.
char32_t horizontal(std::uint8_t weight) {
    return cp437_to_unicode(weight == 2 ? 0xCD : 0xC4);
}

// One PC cell that is not text, as its two halves.
void doubled_cell(const pc::VideoAdapter& video, int column, int row, char32_t* out) {
    const std::uint8_t code = video.cell(column, row).ch;
    const char32_t glyph = cp437_to_unicode(code);
    out[0] = U' ';
    out[1] = U' ';
    if (is_line(code)) {
        const Arms a = arms_of(code);
        Half h = half_of(a);
        if (a.left == 0 && a.right == 0) h = vertical_half(video, column, row);
        if (h == Half::right) {
            out[1] = glyph;
        } else {
            out[0] = glyph;
            if (h == Half::both) out[1] = horizontal(a.right);
        }
        return;
    }
    switch (code) {
        case 0xDD:  // ▌ the cell's left half
            out[0] = FULL_BLOCK;
            return;
        case 0xDE:  // ▐ the cell's right half
            out[1] = FULL_BLOCK;
            return;
        default:
            break;
    }
    if (is_block(code)) {
        out[0] = glyph;
        out[1] = glyph;
    } else if (!is_blank(code)) {
        out[0] = glyph;
    }
}

// A run of text: cells [first, first + length) of a row.
struct Run {
    int first = 0;
    int length = 0;
};

// Calls f(run) for each text run of a row, left to right, until it gives false.
template <typename F>
void for_each_text_run(const pc::VideoAdapter& video, int row, F f) {
    const int columns = video.columns();
    for (int c = 0; c < columns;) {
        const pc::Cell start = video.cell(c, row);
        if (!is_text(start.ch)) {
            ++c;
            continue;
        }
        // The run goes on over blanks in its attribute as long as more text follows them.
        int end = c + 1;  // one past the run's last text cell
        for (int next = end; next < columns && video.cell(next, row).attr == start.attr; ++next) {
            const std::uint8_t code = video.cell(next, row).ch;
            if (is_text(code)) {
                end = next + 1;
            } else if (!is_blank(code)) {
                break;
            }
        }
        if (!f(Run{c, end - c})) return;
        c = end;
    }
}

// The terminal column, from the row's left edge, of a run's first character: where the PC
// shows it.
int run_start(const Run& run) {
    return run.first * 2;
}

}  // namespace

ColourDepth colour_depth_for(int colours, bool truecolor) {
    if (colours >= 0x1000000 || (truecolor && colours >= 8)) return ColourDepth::direct;
    if (colours >= 256) return ColourDepth::palette256;
    if (colours >= 16) return ColourDepth::sixteen;
    if (colours >= 8) return ColourDepth::eight;
    return ColourDepth::none;
}

int cga_rgb(int pc_colour) {
    return static_cast<int>(CGA_RGB[static_cast<std::size_t>(pc_colour & 15)]);
}

int terminal_colour(int pc_colour, ColourDepth depth) {
    pc_colour &= 15;
    switch (depth) {
        case ColourDepth::direct:
            return RGB_COLOUR | cga_rgb(pc_colour);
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
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    if ((attr & 0x80) != 0) {
        if (blink_mode) {
            s.blink = true;
        } else {
            bg |= 8;
        }
    }
    if (default_attr && attr == *default_attr) return s;
    if (depth == ColourDepth::eight || depth == ColourDepth::sixteen) {
        std::tie(fg, bg) = legible_pair(fg, bg);
    }
    switch (depth) {
        case ColourDepth::direct:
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

bool is_line_glyph(std::uint8_t code) {
    return is_line(code);
}

bool doubled_in_place(pc::Cell was, pc::Cell now) {
    return was.attr == now.attr && is_text(was.ch) && is_text(now.ch);
}

int doubled_text_column(std::span<const std::uint8_t> row, int column) {
    // Its run begins at the leftmost text cell reached from it, leftwards, over text and blanks
    // in its attribute: a run takes in every such cell after its first (for_each_text_run).
    const std::uint8_t attr = row[static_cast<std::size_t>(column) * 2 + 1];
    int first = column;
    for (int c = column - 1; c >= 0; --c) {
        const std::uint8_t code = row[static_cast<std::size_t>(c) * 2];
        if (row[static_cast<std::size_t>(c) * 2 + 1] != attr) break;
        if (is_text(code)) {
            first = c;
        } else if (!is_blank(code)) {
            break;
        }
    }
    return run_start(Run{first, column - first + 1}) + (column - first);
}

void doubled_row(const pc::VideoAdapter& video, int row, std::span<char32_t> out) {
    std::fill(out.begin(), out.end(), U' ');
    for (int c = 0; c < video.columns(); ++c) {
        if (!is_text(video.cell(c, row).ch)) {
            doubled_cell(video, c, row, &out[static_cast<std::size_t>(c * 2)]);
        }
    }
    for_each_text_run(video, row, [&](const Run& run) {
        const int start = run_start(run);
        for (int i = 0; i < run.length; ++i) {
            const std::uint8_t code = video.cell(run.first + i, row).ch;
            out[static_cast<std::size_t>(start + i)] =
                is_blank(code) ? U' ' : cp437_to_unicode(code);
        }
        return true;
    });
}

std::vector<char32_t> doubled_row(const pc::VideoAdapter& video, int row) {
    std::vector<char32_t> out(static_cast<std::size_t>(video.columns() * 2));
    doubled_row(video, row, out);
    return out;
}

int doubled_column(const pc::VideoAdapter& video, int row, int column) {
    if (row < 0 || row >= video.rows()) return column * 2;
    int at = column * 2;
    for_each_text_run(video, row, [&](const Run& run) {
        if (column < run.first || column > run.first + run.length) return true;
        at = run_start(run) + (column - run.first);
        return false;
    });
    return at;
}

std::vector<std::string> size_notice(int columns, int rows, int pc_columns, int pc_rows) {
    const auto size = [](int c, int r) { return std::to_string(c) + " x " + std::to_string(r); };
    std::vector<std::string> lines = {
        "Please enlarge the terminal",
        "to at least " + size(pc_columns, std::min(pc_rows, SMALLEST_ROWS)) + ".",
    };
    if (pc_columns < 80) {
        lines.push_back("From " + size(pc_columns * 2, SMALLEST_ROWS) +
                        ": cells two columns wide.");
    }
    lines.push_back("Now " + size(columns, rows) + ".");
    // A line wider than the terminal breaks at its last blank that fits (a word wider than the
    // terminal is cut when drawn).
    std::vector<std::string> fitted;
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    for (std::string line : lines) {
        while (line.size() > width) {
            const std::size_t blank = line.rfind(' ', width);
            if (blank == std::string::npos || blank == 0) break;
            fitted.push_back(line.substr(0, blank));
            line.erase(0, blank + 1);
        }
        fitted.push_back(line);
    }
    return fitted;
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
