// Reading the 40-column game screen off a capture of the window: each cell's pixels matched
// against the font's glyphs in the cell's two colours, as a player's eye reads them.
#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "picture/picture_layout.hpp"
#include "picture/pixel_font.hpp"
#include "x_display.hpp"

namespace nb::test {

// The character shown in 40-column cell (column, row), 0-based: a printable ASCII character
// whose glyph the cell shows, ' ' for a cell of one colour, '#' for anything else.
inline char cell_char(const Capture& c, int column, int row) {
    const host::Rect place = host::place_picture(c.width, c.height);
    const auto pixel = [&](int gx, int gy) {
        // The middle of picture pixel (x, y); each glyph column is two picture columns wide.
        const int x = (column * host::CELL_WIDTH + gx) * 2;
        const int y = row * host::CELL_HEIGHT + gy;
        return c.at(place.x + (2 * x + 1) * place.width / (2 * host::PICTURE_WIDTH),
                    place.y + (2 * y + 1) * place.height / (2 * host::PICTURE_HEIGHT));
    };
    std::set<std::uint32_t> colours;
    for (int gy = 0; gy < host::GLYPH_HEIGHT; ++gy) {
        for (int gx = 0; gx < host::GLYPH_WIDTH; ++gx) colours.insert(pixel(gx, gy));
    }
    if (colours.size() == 1) return ' ';
    if (colours.size() != 2) return '#';
    for (int code = 33; code < 127; ++code) {
        for (const std::uint32_t foreground : colours) {
            bool same = true;
            for (int gy = 0; same && gy < host::GLYPH_HEIGHT; ++gy) {
                const unsigned bits = host::glyph_row(static_cast<std::uint8_t>(code), gy);
                for (int gx = 0; same && gx < host::GLYPH_WIDTH; ++gx) {
                    same = ((bits >> (7 - gx) & 1) != 0) == (pixel(gx, gy) == foreground);
                }
            }
            if (same) return static_cast<char>(code);
        }
    }
    return '#';
}

inline std::string screen_text(const Capture& c, int column, int row, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += cell_char(c, column + i, row);
    return out;
}

// The whole number a text begins with after its blanks, if any.
inline std::optional<int> number(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos || text[first] < '0' || text[first] > '9') return std::nullopt;
    return std::stoi(text.substr(first));
}

// Grid cell 1-16's frame: its left column and top row, 1-based, as the window table has it.
inline int cell_left(int cell) {
    return 1 + ((cell - 1) % 4) * 6;
}
inline int cell_top(int cell) {
    return 5 + ((cell - 1) / 4) * 5;
}

// The number on a grid cell's second interior line, the target box's number, and a box's
// interior on the right on screen row `row` (1-based).
inline std::optional<int> number_in(const Capture& c, int cell) {
    return number(screen_text(c, cell_left(cell), cell_top(cell) + 1, 4));
}
inline std::optional<int> shown_target(const Capture& c) {
    return number(screen_text(c, 30, 6, 9));
}
inline std::string box(const Capture& c, int row) {
    return screen_text(c, 30, row - 1, 9);
}

// Where the picture stands in a capture: the rows and columns with long stretches of the
// screen's light grey, which fills the picture's edges (a panel's text may have some too).
inline std::optional<Geometry> picture_in(const Capture& c) {
    constexpr std::uint32_t LIGHT_GREY = 0xAAAAAA;
    constexpr int LEAST = 100;  // pixels of it in a row or column of the picture
    std::vector<int> rows(static_cast<std::size_t>(c.height));
    std::vector<int> columns(static_cast<std::size_t>(c.width));
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (c.at(x, y) != LIGHT_GREY) continue;
            ++rows[static_cast<std::size_t>(y)];
            ++columns[static_cast<std::size_t>(x)];
        }
    }
    const auto first = [](const std::vector<int>& counts) {
        return static_cast<int>(
            std::find_if(counts.begin(), counts.end(), [](int n) { return n >= LEAST; }) -
            counts.begin());
    };
    const auto last = [](const std::vector<int>& counts) {
        return static_cast<int>(counts.rend() - std::find_if(counts.rbegin(), counts.rend(),
                                                             [](int n) { return n >= LEAST; })) -
               1;
    };
    const int top = first(rows);
    const int left = first(columns);
    if (top >= c.height || left >= c.width) return std::nullopt;
    return Geometry{left, top, last(columns) - left + 1, last(rows) - top + 1};
}

}  // namespace nb::test
