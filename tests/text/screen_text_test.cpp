// The PC's screen as plain text, in the three forms the front ends print or show.
#include "text/screen_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace nb::host {
namespace {

// A 40 x 25 screen with "Hi" and Escape (its glyph an arrow) on row 1, then blanks of every
// kind (0, space, FFh), and the cursor on the row each case puts it.
TEST(ScreenText, ReportAndConsoleEndAtTheLastCharacterOrTheCursor) {
    struct Case {
        const char* name;
        ScreenTextForm form;
        int cursor_row;
        const char* expected;
    };
    const Case cases[] = {
        {"report: to the last row with a character", ScreenTextForm::report, 4, "\nHi ←\n"},
        {"console: down to the cursor's row", ScreenTextForm::console, 4, "\nHi ←\n\n\n\n"},
        {"console: the cursor above the last character", ScreenTextForm::console, 0, "\nHi ←\n"},
    };
    pc::VideoAdapter v;
    v.set_mode(pc::MODE_40X25_COLOUR);
    const std::uint8_t row[] = {'H', 'i', ' ', 0x1B, 0x00, ' ', 0xFF};
    for (std::size_t i = 0; i < sizeof row; ++i) {
        v.set_cell(static_cast<int>(i), 1, pc::Cell{row[i], 0x0E});
    }
    for (const Case& c : cases) {
        v.set_cursor(0, c.cursor_row);
        EXPECT_EQ(screen_text(v, c.form), c.expected) << c.name;
    }

    const std::string grid = screen_text(v, ScreenTextForm::grid);
    EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 25);
    EXPECT_EQ(grid.substr(0, 41), std::string(40, ' ') + "\n");
    EXPECT_EQ(grid.substr(41, 8), "Hi ←  ");
}

}  // namespace
}  // namespace nb::host
