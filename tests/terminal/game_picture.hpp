// Reading the 40-column game picture off an 80 x 24 terminal, two terminal columns to a PC
// cell: what the end-to-end tests and the benchmarks look at.
#pragma once

#include <optional>
#include <string>

#include "pty_terminal.hpp"

namespace nb::test {

// PC cells (0-based) of the doubled picture as text: the terminal columns they cover, two to a
// cell (text stands together in them, not one character to a cell), anything outside ASCII as
// "#".
inline std::string pc_text(const PtyTerminal& t, int column, int row, int count) {
    std::string out;
    for (int x = column * 2; x < (column + count) * 2; ++x) {
        const char32_t ch = t.cell(x, row).ch;
        out += ch < 0x80 ? static_cast<char>(ch) : '#';
    }
    return out;
}

// The whole number a text begins with after its blanks, if any.
inline std::optional<int> number(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    try {
        return std::stoi(text.substr(first));
    } catch (...) {
        return std::nullopt;
    }
}

// The frame of grid cell 1-16: its left column and top row, 1-based, as the window table has it.
inline int cell_left(int cell) {
    return 1 + ((cell - 1) % 4) * 6;
}
inline int cell_top(int cell) {
    return 5 + ((cell - 1) / 4) * 5;
}

// The number on a grid cell's second interior line, and the target box's number.
inline std::optional<int> number_in(const PtyTerminal& t, int cell) {
    return number(pc_text(t, cell_left(cell), cell_top(cell) + 1, 4));
}
inline std::optional<int> shown_target(const PtyTerminal& t) {
    return number(pc_text(t, 30, 6, 9));
}

}  // namespace nb::test
