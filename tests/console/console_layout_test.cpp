// Where the board stands in a console window, a click's cell there, and the host's own screen
// replayed as console lines.
#include "hosts/console_parts/console_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/screen_events.hpp"

namespace nb::host {
namespace {

using test::cursor;
using test::put;
using test::scroll;

TEST(ConsoleLayout, TheBoardIsCentredAndAClickFindsItsCell) {
    struct Case {
        const char* name;
        int columns, rows;
        bool fits;
        int origin_column, origin_row, rows_shown;
        int click_column, click_row;  // a window cell, and the PC cell it stands for
        pc::CellPosition cell;
    };
    const Case cases[] = {
        {"80 x 25: centred", 80, 25, true, 20, 0, 25, 20, 0, {0, 0}},
        {"120 x 30", 120, 30, true, 40, 2, 25, 79, 26, {39, 24}},
        {"24 rows: the blank last row left out", 40, 24, true, 0, 0, 24, 39, 23, {39, 23}},
        {"a click beside the board: the nearest cell", 80, 25, true, 20, 0, 25, 5, 3, {0, 3}},
        {"too narrow", 39, 25, false, 0, 0, 25, 0, 0, {0, 0}},
        {"too low", 80, 23, false, 0, 0, 23, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleLayout l = console_layout(c.columns, c.rows, 40, 25);
        EXPECT_EQ(l.fits, c.fits);
        EXPECT_EQ(l.rows_shown, c.rows_shown);
        if (!c.fits) continue;
        EXPECT_EQ(l.origin_column, c.origin_column);
        EXPECT_EQ(l.origin_row, c.origin_row);
        const pc::CellPosition cell = console_pc_cell(l, c.click_column, c.click_row);
        EXPECT_EQ(cell.column, c.cell.column);
        EXPECT_EQ(cell.row, c.cell.row);
    }
}

TEST(ConsoleLines, TheHostScreenBecomesLinesAtTheCursor) {
    struct Case {
        const char* name;
        std::vector<pc::ScreenEvent> events;
        std::string expected;
    };
    const Case cases[] = {
        {"a line, then the cursor on the next",
         {put(0, 0, 'H'), put(1, 0, 'i'), cursor(0, 1)},
         "Hi\r\n"},
        {"a gap to the right is spaces", {put(0, 0, 'a'), put(3, 0, 'b')}, "a  b"},
        {"a column to the left: a carriage return", {put(2, 0, 'x'), put(0, 0, 'y')}, "  x\ry"},
        {"a row below, skipping one", {put(0, 0, 'a'), put(1, 2, 'b')}, "a\r\n\r\n b"},
        {"a glyph of code page 437", {put(0, 0, '\x1B')}, "\xE2\x86\x90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleLines lines;
        std::string out;
        lines.replay(c.events, out);
        EXPECT_EQ(out, c.expected);
    }
}

// At the screen's bottom a line end scrolls the screen: the next line comes one line below, as
// the console's own scrolling has it.
TEST(ConsoleLines, AScrollAtTheBottomIsOneLineEnd) {
    ConsoleLines lines;
    std::string out;
    const std::vector<pc::ScreenEvent> first = {put(0, 24, 'a')};
    lines.replay(first, out);
    out.clear();
    const std::vector<pc::ScreenEvent> next = {scroll(1), cursor(0, 24), put(0, 24, 'b')};
    lines.replay(next, out);
    EXPECT_EQ(out, "\r\nb");
}

}  // namespace
}  // namespace nb::host
