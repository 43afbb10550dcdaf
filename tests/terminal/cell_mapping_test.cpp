#include "hosts/terminal/cell_mapping.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "text/cp437.hpp"

namespace nb::host {
namespace {

// A 40-column screen from rows of text: code page 437 as UTF-8; "a" in `interiors` marks a
// cell in another attribute (0x1E) than the rest (0x7F).
struct Screen {
    pc::VideoAdapter video;
    Screen(const std::vector<std::string>& rows, const std::vector<std::string>& interiors = {}) {
        video.set_mode(pc::MODE_40X25_COLOUR);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string codes = utf8_to_cp437(rows[r]);
            for (std::size_t c = 0; c < codes.size(); ++c) {
                const bool inside =
                    r < interiors.size() && c < interiors[r].size() && interiors[r][c] == 'a';
                video.set_cell(static_cast<int>(c), static_cast<int>(r),
                               {static_cast<std::uint8_t>(codes[c]),
                                static_cast<std::uint8_t>(inside ? 0x1E : 0x7F)});
            }
        }
    }
    // A doubled row as UTF-8, trailing blanks removed.
    std::string row(int r) const {
        std::string out;
        for (const char32_t ch : doubled_row(video, r)) append_utf8(out, ch);
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
};

TEST(CellMapping, DoubledFramesSitTightAroundTheirInteriors) {
    // Two cells side by side, as the board has them, and a box with a junction.
    const Screen s(
        {"╔════╗╔════╗", "║ 15 ║║ 4  ║", "╚════╝╚════╝", "╔══╦═╗", "╠══╬═╣", "║  │ ║", "╟──┼─╢"},
        {"", " aaaa  aaaa"});
    EXPECT_EQ(s.row(0), " ╔════════╗  ╔════════╗");
    // The interior's first column follows the left line, its last comes before the right one.
    EXPECT_EQ(s.row(1), " ║  15    ║  ║  4     ║");
    EXPECT_EQ(s.row(2), " ╚════════╝  ╚════════╝");
    EXPECT_EQ(s.row(3), " ╔════╦═══╗");
    EXPECT_EQ(s.row(4), " ╠════╬═══╣");
    EXPECT_EQ(s.row(5), " ║    │   ║");  // a line between junctions: their half
    EXPECT_EQ(s.row(6), " ╟────┼───╢");
}

TEST(CellMapping, DoubledTextStandsTogether) {
    struct Case {
        const char* name;
        std::string row;
        std::string doubled;
    };
    const std::vector<Case> cases = {
        {"a number reads as one", " 12", "  12"},
        {"words keep their blanks, from where they start", "  y/n? x  ok", "    y/n? x  ok"},
        {"code page 437 letters are text", "é½", "é½"},
        {"blocks fill the cell", "█▓▌▐", "██▓▓█  █"},
        {"signs stand in the first half", "☺ ♥", "☺ ♥"},
    };
    for (const Case& c : cases) EXPECT_EQ(Screen({c.row}).row(0), c.doubled) << c.name;
    // Text in another attribute is a run of its own.
    EXPECT_EQ(Screen({"ab cd"}, {"   aa"}).row(0), "ab    cd");
}

TEST(CellMapping, DoubledCursorFollowsTheText) {
    const Screen s({"  y/n?x"});
    EXPECT_EQ(doubled_column(s.video, 0, 2), 4);    // the run's first cell: where the PC has it
    EXPECT_EQ(doubled_column(s.video, 0, 6), 8);    // inside it
    EXPECT_EQ(doubled_column(s.video, 0, 7), 9);    // right after it: where typing goes on
    EXPECT_EQ(doubled_column(s.video, 0, 12), 24);  // elsewhere: the cell's first half
}

TEST(CellMapping, TextChangedInPlaceMovesNothingElseOfItsRow) {
    // Rows of every kind of cell in two attributes (text, blanks, lines, blocks), with each of
    // their text cells changed for other text: the character goes where doubled_row puts it,
    // and the row's doubled form changes there only.
    const std::array<std::uint8_t, 12> codes = {'1',  '7',  '.',  'x',  ' ',  0,
                                                0xFF, 0xBA, 0xCD, 0xC9, 0xDB, 0xDD};
    std::mt19937 random(23);
    for (int trial = 0; trial < 200; ++trial) {
        pc::VideoAdapter video;
        video.set_mode(pc::MODE_40X25_COLOUR);
        for (int c = 0; c < 40; ++c) {
            video.set_cell(c, 1,
                           {codes[random() % codes.size()],
                            random() % 4 == 0 ? std::uint8_t{0x1E} : std::uint8_t{0x7F}});
        }
        const std::vector<char32_t> before = doubled_row(video, 1);
        const std::span<const std::uint8_t> memory = video.memory().subspan(40 * 2, 40 * 2);
        for (int c = 0; c < 40; ++c) {
            const pc::Cell was = video.cell(c, 1);
            const pc::Cell text{static_cast<std::uint8_t>(was.ch == '1' ? '2' : '1'), was.attr};
            ASSERT_EQ(doubled_in_place(was, text),
                      was.ch != ' ' && was.ch != 0 && was.ch != 0xFF && was.ch < 0xB0)
                << "trial " << trial << ", column " << c;
            if (!doubled_in_place(was, text)) continue;
            const int x = doubled_text_column(memory, c);
            EXPECT_EQ(before[static_cast<std::size_t>(x)], cp437_to_unicode(was.ch))
                << "trial " << trial << ", column " << c;
            pc::VideoAdapter changed = video;
            changed.set_cell(c, 1, text);
            std::vector<char32_t> expected = before;
            expected[static_cast<std::size_t>(x)] = cp437_to_unicode(text.ch);
            EXPECT_EQ(doubled_row(changed, 1), expected) << "trial " << trial << ", column " << c;
        }
    }
    // Anything else is not in place: another attribute, a blank, a line or a block.
    EXPECT_FALSE(doubled_in_place({'1', 0x7F}, {'2', 0x1E}));
    EXPECT_FALSE(doubled_in_place({'1', 0x7F}, {' ', 0x7F}));
    EXPECT_FALSE(doubled_in_place({' ', 0x7F}, {'1', 0x7F}));
    EXPECT_FALSE(doubled_in_place({'1', 0x7F}, {0xBA, 0x7F}));
    EXPECT_FALSE(doubled_in_place({0xDB, 0x7F}, {'1', 0x7F}));
}

TEST(CellMapping, TerminalColours) {
    struct Case {
        int pc;
        int palette;  // 256 colours
        int ansi16;
        int ansi8;
        int rgb;
    };
    const Case cases[] = {
        {0, 16, 0, 0, 0x000000},    {1, 19, 4, 4, 0x0000AA},    {2, 34, 2, 2, 0x00AA00},
        {3, 37, 6, 6, 0x00AAAA},    {4, 124, 1, 1, 0xAA0000},   {5, 127, 5, 5, 0xAA00AA},
        {6, 130, 3, 3, 0xAA5500},   {7, 248, 7, 7, 0xAAAAAA},   {8, 240, 8, 0, 0x555555},
        {9, 63, 12, 4, 0x5555FF},   {10, 83, 10, 2, 0x55FF55},  {11, 87, 14, 6, 0x55FFFF},
        {12, 203, 9, 1, 0xFF5555},  {13, 207, 13, 5, 0xFF55FF}, {14, 227, 11, 3, 0xFFFF55},
        {15, 231, 15, 7, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::palette256), c.palette) << c.pc;
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::sixteen), c.ansi16) << c.pc;
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::eight), c.ansi8) << c.pc;
        EXPECT_EQ(terminal_colour(c.pc, ColourDepth::direct), RGB_COLOUR | c.rgb) << c.pc;
    }
}

TEST(CellMapping, ColourDepths) {
    struct Case {
        int colours;
        bool truecolor;
        ColourDepth depth;
    };
    const Case cases[] = {
        {0, false, ColourDepth::none},     {0, true, ColourDepth::none},
        {8, false, ColourDepth::eight},    {8, true, ColourDepth::direct},
        {16, false, ColourDepth::sixteen}, {256, false, ColourDepth::palette256},
        {256, true, ColourDepth::direct},  {0x1000000, false, ColourDepth::direct},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_depth_for(c.colours, c.truecolor), c.depth) << c.colours << c.truecolor;
    }
}

// ---- legibility: WCAG 2 contrast of the colours a terminal shows

double luminance(int rgb) {
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

double contrast(int a, int b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// ANSI colours 0-15 as xterm shows them by default, and as the VGA (the Linux console) does.
constexpr std::array<int, 16> XTERM = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                       0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr std::array<int, 16> VGA = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                     0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                     0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// xterm's 256 colours above 15: the 6 x 6 x 6 cube and the grey ramp.
int xterm256(int index) {
    if (index < 16) return XTERM[static_cast<std::size_t>(index)];
    if (index >= 232) return (8 + 10 * (index - 232)) * 0x010101;
    constexpr std::array<int, 6> LEVELS = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return LEVELS[static_cast<std::size_t>(i / 36)] << 16 |
           LEVELS[static_cast<std::size_t>(i / 6 % 6)] << 8 |
           LEVELS[static_cast<std::size_t>(i % 6)];
}

// Above this, more contrast reads no better (WCAG's level for text).
constexpr double LEGIBLE = 4.5;

TEST(CellMapping, EveryPairTheGameShowsReadsAtLeastAsWellIn8And16ColoursAsIn256) {
    // Yellow numbers on the eight cell colours, white frames and red labels on light grey, the
    // light red target, the light blue title, the plain screens' yellow and light grey on black.
    const std::vector<std::uint8_t> pairs = {0x0E, 0x1E, 0x2E, 0x3E, 0x4E, 0x5E, 0x6E,
                                             0x7E, 0x7F, 0x74, 0x0C, 0x79, 0x07};
    for (const std::uint8_t attr : pairs) {
        const TermStyle wide = style_of(attr, true, ColourDepth::palette256);
        const double want = std::min(contrast(xterm256(wide.fg), xterm256(wide.bg)), LEGIBLE);
        for (const auto* palette : {&XTERM, &VGA}) {
            const TermStyle s16 = style_of(attr, true, ColourDepth::sixteen);
            const TermStyle s8 = style_of(attr, true, ColourDepth::eight);
            // Bold shows the bright colours on 8-colour terminals (xterm, the console, mlterm).
            const int fg8 = s8.fg + (s8.bold ? 8 : 0);
            const auto at = [&](int i) { return (*palette)[static_cast<std::size_t>(i)]; };
            SCOPED_TRACE(palette == &XTERM ? "xterm" : "VGA");
            EXPECT_GE(contrast(at(s16.fg), at(s16.bg)), want) << std::hex << int{attr};
            EXPECT_GE(contrast(at(fg8), at(s8.bg)), want) << std::hex << int{attr};
        }
    }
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

TEST(CellMapping, TheNoticeSaysWhatEachSizeGives) {
    EXPECT_EQ(size_notice(60, 20, 40, 25),
              (std::vector<std::string>{"Please enlarge the terminal", "to at least 40 x 24.",
                                        "From 80 x 24: cells two columns wide.", "Now 60 x 20."}));
    EXPECT_EQ(size_notice(79, 23, 80, 25),
              (std::vector<std::string>{"Please enlarge the terminal", "to at least 80 x 24.",
                                        "Now 79 x 23."}));
}

TEST(CellMapping, TheNoticeFitsANarrowTerminal) {
    // [columns, the lines]: a line wider than the terminal breaks at a blank, none is cut.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {30,
         {"Please enlarge the terminal", "to at least 40 x 24.", "From 80 x 24: cells two",
          "columns wide.", "Now 30 x 10."}},
        {20,
         {"Please enlarge the", "terminal", "to at least 40 x 24.", "From 80 x 24: cells",
          "two columns wide.", "Now 20 x 10."}},
        {8,
         {"Please", "enlarge", "the", "terminal", "to at", "least 40", "x 24.", "From 80",
          "x 24:", "cells", "two", "columns", "wide.", "Now 8 x", "10."}},
    };
    for (const auto& [columns, lines] : cases) {
        EXPECT_EQ(size_notice(columns, 10, 40, 25), lines) << columns;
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
