#include "hosts/terminal/cell_mapping.hpp"

#include <gtest/gtest.h>

namespace nb::host {
namespace {

TEST(CellMapping, DoubledGlyphs) {
    struct Case {
        std::uint8_t code;
        DoubledGlyph glyph;
    };
    const Case cases[] = {
        {'7', {U'７', 0}},  // text: one fullwidth character over both halves
        {'y', {U'ｙ', 0}},    {'.', {U'．', 0}},
        {' ', {U' ', U' '}},  {0, {U' ', U' '}},
        {0xCD, {U'═', U'═'}},  // lines reaching right carry on
        {0xC9, {U'╔', U'═'}}, {0xC8, {U'╚', U'═'}},
        {0xC4, {U'─', U'─'}}, {0xDA, {U'┌', U'─'}},
        {0xC7, {U'╟', U'─'}}, {0xBA, {U'║', U' '}},  // lines that end in the middle do not
        {0xBB, {U'╗', U' '}}, {0xBC, {U'╝', U' '}},
        {0xD9, {U'┘', U' '}}, {0xDB, {U'█', U'█'}},  // blocks fill the cell
        {0xDD, {U'█', U' '}}, {0xDE, {U' ', U'█'}},
        {0x01, {U'☺', U' '}},  // control codes as their glyphs
        {0x1B, {U'←', U' '}}, {0x7F, {U'⌂', U' '}},
        {0x82, {U'é', U' '}},
    };
    for (const Case& c : cases) EXPECT_EQ(doubled_glyph(c.code), c.glyph) << int{c.code};
}

TEST(CellMapping, TerminalColours) {
    struct Case {
        int pc;
        int palette;  // 256 colours
        int ansi16;
        int ansi8;
    };
    const Case cases[] = {
        {0, 16, 0, 0},   {1, 19, 4, 4},    {2, 34, 2, 2},    {3, 37, 6, 6},
        {4, 124, 1, 1},  {5, 127, 5, 5},   {6, 130, 3, 3},   {7, 248, 7, 7},
        {8, 240, 8, 0},  {9, 63, 12, 4},   {10, 83, 10, 2},  {11, 87, 14, 6},
        {12, 203, 9, 1}, {13, 207, 13, 5}, {14, 227, 11, 3}, {15, 231, 15, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::palette256), c.palette) << c.pc;
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::sixteen), c.ansi16) << c.pc;
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::eight), c.ansi8) << c.pc;
    }
}

TEST(CellMapping, AttributeStyles) {
    struct Case {
        const char* name;
        std::uint8_t attr;
        bool blink_mode;
        ColourDepth depth;
        TermStyle style;
    };
    const Case cases[] = {
        {"white on light grey",
         0x7F,
         true,
         ColourDepth::palette256,
         {231, 248, false, false, false}},
        {"top bit blinks", 0x9E, true, ColourDepth::palette256, {227, 19, false, true, false}},
        {"top bit brightens", 0x9E, false, ColourDepth::palette256, {227, 63, false, false, false}},
        {"16 colours", 0x4E, true, ColourDepth::sixteen, {11, 1, false, false, false}},
        {"8 colours: bold for bright", 0x1C, true, ColourDepth::eight, {1, 4, true, false, false}},
        {"8 colours lose bright backgrounds",
         0xF0,
         false,
         ColourDepth::eight,
         {0, 7, false, false, false}},
        {"monochrome", 0x7F, true, ColourDepth::none, {-1, -1, true, false, true}},
        {"monochrome on black", 0x07, true, ColourDepth::none, {-1, -1, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(style_of(c.attr, c.blink_mode, c.depth), c.style) << c.name;
    // The start colours in the terminal's own colours.
    EXPECT_EQ(style_of(0x07, true, ColourDepth::palette256, 0x07), TermStyle{});
    EXPECT_EQ(style_of(0x0E, true, ColourDepth::palette256, 0x07),
              (TermStyle{227, 16, false, false, false}));
}

TEST(CellMapping, Layouts) {
    struct Case {
        int columns, rows, pc_columns;
        bool fits;
        int cell_width, origin_column, origin_row, rows_shown;
    };
    const Case cases[] = {
        {80, 24, 40, true, 2, 0, 0, 24},  // the common terminal: row 25 left out
        {80, 25, 40, true, 2, 0, 0, 25},  {120, 40, 40, true, 2, 20, 7, 25},  // centred
        {79, 24, 40, true, 1, 19, 0, 24},  // too narrow to double
        {39, 24, 40, false, 1, 0, 0, 24}, {80, 23, 40, false, 2, 0, 0, 23},
        {80, 24, 80, true, 1, 0, 0, 24},  {79, 30, 80, false, 1, 0, 0, 25},
    };
    for (const Case& c : cases) {
        const Layout l = layout_for(c.columns, c.rows, c.pc_columns, 25);
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        EXPECT_EQ(l.fits, c.fits);
        EXPECT_EQ(l.cell_width, c.cell_width);
        if (!c.fits) continue;
        EXPECT_EQ(l.origin_column, c.origin_column);
        EXPECT_EQ(l.origin_row, c.origin_row);
        EXPECT_EQ(l.rows_shown, c.rows_shown);
    }
}

TEST(CellMapping, MouseCellsInTheDoubledMode) {
    const Layout l = layout_for(120, 40, 40, 25);  // origin 20, 7
    EXPECT_EQ(pc_cell_at(l, 20, 7), (PcCell{0, 0}));
    EXPECT_EQ(pc_cell_at(l, 21, 7), (PcCell{0, 0}));  // either half of a cell
    EXPECT_EQ(pc_cell_at(l, 22, 8), (PcCell{1, 1}));
    EXPECT_EQ(pc_cell_at(l, 99, 31), (PcCell{39, 24}));
    EXPECT_EQ(pc_cell_at(l, 0, 0), (PcCell{0, 0}));  // outside: the nearest edge
    EXPECT_EQ(pc_cell_at(l, 119, 39), (PcCell{39, 24}));
}

}  // namespace
}  // namespace nb::host
