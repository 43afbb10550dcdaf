// Mouse driver units, cursor shape, attribute mode, the one-character write and the snapshot.
#include <gtest/gtest.h>

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "pc/machine.hpp"
#include "support/console_fixture.hpp"

namespace nb {
namespace {

using test::ConsoleFixture;

class MouseVideo : public ConsoleFixture {
  protected:
    // Mode 1 is the 40-column colour text mode. Its cells are 16 pointer units wide and 8 high,
    // against 8 by 8 on 80 columns.
    void forty_columns() {
        set_text_mode(1);
        mouse_reset();
    }
    // The row is the text row counted from 0. The column is the pointer's x divided by 8, so it
    // equals the text column on 80 columns and twice that on 40.
    struct Reading {
        std::uint16_t row, column, buttons;
    };
    // A pass of the turn loop: a key check (where the mouse's news is taken), then the read.
    Reading read() {
        Reading r{};
        (void)key_pressed();
        mouse_read(r.row, r.column, r.buttons);
        return r;
    }
};

TEST_F(MouseVideo, PositionsInUnitsOfEightOnTheFortyColumnScreen) {
    forty_columns();
    struct Case {
        int column0, row0;
        std::uint16_t row, column;
    };
    // Column 39 lies at x = 624, and 624 / 8 = 78; column 20 gives 320 / 8 = 40. Rows are 8 units
    // high in either mode, so they come out unscaled.
    for (const Case& c :
         {Case{0, 0, 0, 0}, Case{39, 24, 24, 78}, Case{1, 5, 5, 2}, Case{20, 12, 12, 40}}) {
        host.mouse_at(c.column0, c.row0);
        const Reading r = read();
        EXPECT_EQ(r.row, c.row) << c.column0 << "," << c.row0;
        EXPECT_EQ(r.column, c.column) << c.column0 << "," << c.row0;
    }
}

TEST_F(MouseVideo, ButtonWord) {
    forty_columns();
    // Left is 1, right 2 and middle 4, added up when held together. All the steps use one host, so
    // the final 0 also checks that a release is noticed.
    for (const auto& [held, word] : {std::pair<std::uint16_t, std::uint16_t>{pc::BUTTON_LEFT, 1},
                                     {pc::BUTTON_LEFT | pc::BUTTON_RIGHT, 3},
                                     {pc::BUTTON_RIGHT, 2},
                                     {pc::BUTTON_MIDDLE, 4},
                                     {0, 0}}) {
        host.mouse_buttons(held);
        EXPECT_EQ(read().buttons, word);
    }
}

TEST_F(MouseVideo, MoveToTakesRowFirstAndLandsOnTheCellItReads) {
    forty_columns();
    mouse_move_to(0, 78);  // the top row, column 40
    EXPECT_EQ(host.pc().mouse().x(), 624);
    EXPECT_EQ(host.pc().mouse().y(), 0);
    const Reading r = read();
    EXPECT_EQ(r.row, 0);
    EXPECT_EQ(r.column, 78);
    // Column value 13 is x = 104, inside cell 6, which starts at 96; the read gives 96 / 8 = 12.
    // Moving to a value that was read must land on the same cell, as the next move checks. Note
    // that go_to takes the column first, this call the row.
    mouse_move_to(7, 13);  // an odd column value falls on the cell's start
    const Reading s = read();
    EXPECT_EQ(s.row, 7);
    EXPECT_EQ(s.column, 12);
    mouse_move_to(static_cast<std::int16_t>(s.row), static_cast<std::int16_t>(s.column));
    EXPECT_EQ(read().column, 12);
}

TEST_F(MouseVideo, EightyColumnUnitsAreTheTextColumn) {
    mouse_reset();
    host.mouse_at(79, 24);
    const Reading r = read();
    EXPECT_EQ(r.row, 24);
    EXPECT_EQ(r.column, 79);
}

// The pointer shows only when the shows have made up for the hides: after two hides, a single show
// leaves one outstanding and the pointer stays off.
TEST_F(MouseVideo, ShowAndHideCount) {
    forty_columns();
    EXPECT_FALSE(host.pc().mouse().pointer_shown());
    mouse_show();
    EXPECT_TRUE(host.pc().mouse().pointer_shown());
    mouse_hide();
    mouse_hide();
    mouse_show();
    EXPECT_FALSE(host.pc().mouse().pointer_shown());
}

TEST_F(MouseVideo, NoDriverStopsWithItsMessage) {
    host.set_mouse_installed(false);
    // The screen is prepared in the board's colours before the reset, so the message appears in
    // 0x7F at the upper left, as in a whole run without a driver.
    set_text_mode(1);
    colors_board();
    clear_window();
    EXPECT_EQ(stop_of([] { mouse_reset(); }), 0);
    EXPECT_EQ(test::row_text(video(), 1), "hardware/driver not installed");
    EXPECT_EQ(cell(1, 1).attr, 0x7F);
    EXPECT_EQ(where_y(), 2);
}

TEST_F(MouseVideo, CursorShape) {
    cursor_hide();
    EXPECT_FALSE(video().cursor_visible());
    EXPECT_EQ(video().cursor_start(), 0x20);
    cursor_restore();
    EXPECT_TRUE(video().cursor_visible());
    EXPECT_EQ(video().cursor_start(), 0);
    EXPECT_EQ(video().cursor_end(), 7);
    host.set_start_screen(pc::MODE_80X25_MONO, {}, 0x07, 0, 0);
    cursor_restore();
    EXPECT_EQ(video().cursor_end(), 13);
}

TEST_F(MouseVideo, BlinkOrBrightBackgrounds) {
    bright_backgrounds_on();
    EXPECT_FALSE(video().blink());
    blink_on();
    EXPECT_TRUE(video().blink());
}

TEST_F(MouseVideo, PutCharHereOnTheLastCellNeitherScrollsNorMoves) {
    set_text_mode(1);
    // Colours 1 on 2 would make attribute 0x21. The last cell still has 0x07 after the write,
    // which shows that put_char_here stores the character alone.
    set_text_color(1);
    set_back_color(2);
    go_to(1, 25);
    write_text("row 25");
    go_to(40, 25);
    put_char_here(188);
    EXPECT_EQ(cell(40, 25).ch, 188);
    EXPECT_EQ(cell(40, 25).attr, 0x07);  // the cell keeps its attribute
    EXPECT_EQ(test::row_text(video(), 25), "row 25                                 ╝");
    EXPECT_EQ(where_x(), 40);
    EXPECT_EQ(where_y(), 25);
}

TEST_F(MouseVideo, SnapshotOfFourThousandBytesAndTheCursorInModeThree) {
    std::vector<Text> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(std::string(80, static_cast<char>('A' + r)));
    host.set_start_screen(pc::MODE_80X25_COLOUR, rows, 0x1F, 79, 24);
    start();
    ScreenSnapshot snapshot;
    save_screen(snapshot);
    EXPECT_EQ(snapshot.cursor_x, 80);
    EXPECT_EQ(snapshot.cursor_y, 25);
    EXPECT_EQ(snapshot.cells[0], 'A');
    EXPECT_EQ(snapshot.cells[1], 0x1F);
    // Cells are stored as character, then attribute, so 80 x 25 cells take 4000 bytes and the last
    // character is at 3998. Row 25 holds 'A' + 24 = 'Y'.
    EXPECT_EQ(snapshot.cells[3998], 'Y');
    // The two mode switches wipe the screen, so the text found afterwards can only come from the
    // snapshot.
    set_text_mode(1);
    set_text_mode(3);
    restore_screen(snapshot);
    EXPECT_EQ(test::row_text(video(), 25), std::string(80, 'Y'));
    EXPECT_EQ(cell(80, 25).attr, 0x1F);
    EXPECT_EQ(where_x(), 80);
    EXPECT_EQ(where_y(), 25);
}

TEST_F(MouseVideo, SnapshotInMonochromeModeUsesSegmentB000) {
    host.set_start_screen(pc::MODE_80X25_MONO, {"mono"}, 0x70, 4, 0);
    start();
    EXPECT_EQ(host.pc().video().read_byte(pc::SEGMENT_COLOUR, 0), 0xFF);  // nothing at B800h
    ScreenSnapshot snapshot;
    save_screen(snapshot);
    EXPECT_EQ(snapshot.cells[0], 'm');
    EXPECT_EQ(snapshot.cells[1], 0x70);
    EXPECT_EQ(snapshot.cursor_x, 5);
    // Setting mode 7 again clears the screen, so "mono" has to come back out of the snapshot.
    set_text_mode(7);
    restore_screen(snapshot);
    EXPECT_EQ(test::row_text(video(), 1), "mono");
    EXPECT_EQ(where_x(), 5);
}

TEST_F(MouseVideo, SnapshotOfATallScreenHoldsItsFirstFourThousandBytes) {
    std::vector<Text> rows;
    for (int r = 0; r < 50; ++r) rows.push_back("row " + std::to_string(r + 1));
    host.set_start_screen(pc::MODE_80X25_COLOUR, rows, 0x07, 0, 39, 50);
    start();
    ScreenSnapshot snapshot;
    save_screen(snapshot);
    EXPECT_EQ(snapshot.cursor_y, 40);
    set_text_mode(3);
    // A 50-row screen takes 8000 bytes, and the snapshot keeps rows 1 to 25 but the cursor row
    // uncut, here 40. Parking the cursor at 3,3 makes it visible that the restore leaves it where
    // it was.
    go_to(3, 3);
    restore_screen(snapshot);
    EXPECT_EQ(test::row_text(video(), 25), "row 25");
    EXPECT_EQ(where_y(), 3);  // row 40 is outside the 25-row window: ignored
}

TEST_F(MouseVideo, FlushKeyboardDiscardsTypeAhead) {
    host.type("abc");
    flush_keyboard();
    EXPECT_FALSE(key_pressed());
}

}  // namespace
}  // namespace nb
