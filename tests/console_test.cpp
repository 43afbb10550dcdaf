// Console services: windows, cursor, output with wrap and scroll, colours, bell, numbers, keys,
// break key.
#include <gtest/gtest.h>

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "pc/machine.hpp"
#include "support/console_fixture.hpp"

namespace nb {
namespace {

using test::ConsoleFixture;

class Console : public ConsoleFixture {
  protected:
    // A 5 x 3 window at columns 3-7, rows 2-4 of the 80-column screen, light grey on blue.
    void small_window() {
        // Corners are given as left, top, right, bottom, counted from 1. The two colours combine
        // to attribute 0x17, background in the high digit.
        set_window(3, 2, 7, 4);
        set_text_color(7);
        set_back_color(1);
    }
    std::string rows_1_to_5() { return test::screen_text(video(), 1, 5); }
};

// The letters a to o fill the three rows. Writing o into the last position scrolls, which drops
// abcde and leaves an empty bottom row for p and q, so the cursor ends in column 3 of row 3.
TEST_F(Console, OutputWrapsAtTheWindowEdgeAndScrollsTheWindowOnly) {
    // The start screen has to be set before start() so that the console finds it. Its filled
    // columns on both sides of the window show whether a scroll reaches too far.
    host.set_start_screen(pc::MODE_80X25_COLOUR,
                          {"##########", "##########", "##########", "##########", "##########"},
                          0x07, 0, 0);
    start();
    small_window();
    write_text("abcdefghijklmnopq");  // 17 characters: three full rows and two more
    // Writing into the bottom-right cell scrolls at once; the new row is blank in the current
    // colours.
    const std::string expected = "##########" + std::string(70, ' ') + "\n" + "##fghij###" +
                                 std::string(70, ' ') + "\n" + "##klmno###" + std::string(70, ' ') +
                                 "\n" + "##pq   ###" + std::string(70, ' ') + "\n" + "##########" +
                                 std::string(70, ' ') + "\n";
    EXPECT_EQ(rows_1_to_5(), expected);
    EXPECT_EQ(where_x(), 3);
    EXPECT_EQ(where_y(), 3);
    EXPECT_EQ(cell(6, 4).attr, 0x17);  // the scrolled-in row
    EXPECT_EQ(cell(8, 4).attr, 0x07);  // outside the window, untouched
}

TEST_F(Console, BottomRightCellScrollsAtOnce) {
    small_window();
    // Window position 5, 3 is screen position 7, 4.
    go_to(5, 3);
    write_char('X');
    EXPECT_EQ(cell(7, 3).ch, 'X');  // moved up one row
    EXPECT_EQ(cell(7, 4).ch, ' ');
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 3);
}

// The third line end comes on the bottom row and scrolls a away, leaving b, c and an empty row for
// d.
TEST_F(Console, LineEndGoesToTheNextRowStartAndScrollsAtTheBottom) {
    small_window();
    write_text("a");
    write_line_end();
    write_text("b");
    write_line_end();
    write_text("c");
    write_line_end();
    write_text("d");
    EXPECT_EQ(test::row_text(video(), 2), "  b");
    EXPECT_EQ(test::row_text(video(), 3), "  c");
    EXPECT_EQ(test::row_text(video(), 4), "  d");
}

TEST_F(Console, GoToIgnoresPositionsOutsideTheWindow) {
    small_window();
    go_to(2, 2);
    // One step beyond each edge, and one pair negative in both. The cursor must stay at 2, 2
    // rather than move to the nearest edge.
    for (const auto& [x, y] : {std::pair{0, 1}, {1, 0}, {6, 1}, {1, 4}, {-1, -1}}) {
        go_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        EXPECT_EQ(where_x(), 2) << x << "," << y;
        EXPECT_EQ(where_y(), 2) << x << "," << y;
    }
    go_to(5, 3);
    // The machine counts its cursor from 0 on the whole screen: column 3 + 5 - 2 = 6 and row 2 + 3
    // - 2 = 3.
    EXPECT_EQ(host.pc().video().cursor_column(), 6);
    EXPECT_EQ(host.pc().video().cursor_row(), 3);
}

TEST_F(Console, SetWindowIgnoresEmptyAndOffScreenRectangles) {
    set_window(3, 2, 7, 4);
    // Each rectangle breaks one rule: left or top below 1, right beyond 80, bottom beyond 25, left
    // after right, top after bottom.
    for (const auto& r : std::vector<std::array<std::int16_t, 4>>{{0, 1, 5, 5},
                                                                  {1, 0, 5, 5},
                                                                  {1, 1, 81, 5},
                                                                  {1, 1, 5, 26},
                                                                  {5, 1, 4, 5},
                                                                  {1, 5, 5, 4}}) {
        set_window(r[0], r[1], r[2], r[3]);
    }
    // Position 5, 3 shows that the window is still at least that large, and the refused 6, 1 shows
    // that it has not grown wider.
    go_to(5, 3);
    EXPECT_EQ(where_x(), 5);
    go_to(6, 1);  // still outside the 5-column window
    EXPECT_EQ(where_x(), 5);
}

TEST_F(Console, ClearWindowAndDeleteLine) {
    host.set_start_screen(pc::MODE_80X25_COLOUR,
                          {"0000000000", "1111111111", "2222222222", "3333333333", "4444444444"},
                          0x07, 0, 0);
    start();
    small_window();
    go_to(2, 2);
    // The cursor is on window row 2, screen row 3. Columns 3 to 7 of screen row 4 move up into it,
    // and the bottom row of the window is blanked in the current colours; the cursor column stays.
    delete_line();  // row 3 of the screen goes; rows below move up inside the window only
    EXPECT_EQ(rows_1_to_5(), "0000000000" + std::string(70, ' ') + "\n" + "1111111111" +
                                 std::string(70, ' ') + "\n" + "2233333222" + std::string(70, ' ') +
                                 "\n" + "33     333" + std::string(70, ' ') + "\n" + "4444444444" +
                                 std::string(70, ' ') + "\n");
    EXPECT_EQ(where_x(), 2);
    EXPECT_EQ(cell(5, 4).attr, 0x17);
    // Blanks the window's three rows and, unlike delete_line, sends the cursor to 1, 1.
    clear_window();
    EXPECT_EQ(test::row_text(video(), 2), "11     111");
    EXPECT_EQ(test::row_text(video(), 3), "22     222");
    EXPECT_EQ(cell(3, 2).attr, 0x17);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
}

TEST_F(Console, ColoursApplyToLaterOutputOnly) {
    write_text("a");
    set_text_color(14);
    set_back_color(4);
    write_text("b");
    // Only the low three bits count, and 12 reduces to 4, so the background stays as it was.
    set_back_color(12);  // backgrounds take 0-7
    write_text("c");
    EXPECT_EQ(cell(1, 1).attr, 0x07);
    EXPECT_EQ(cell(2, 1).attr, 0x4E);
    EXPECT_EQ(cell(3, 1).attr, 0x4E);
}

TEST_F(Console, StartColoursComeFromTheCellUnderTheCursorAndComeBackWithAModeSet) {
    // The cursor position given here counts from 0, so it lies on the z, which is column 3 when
    // counted from 1.
    host.set_start_screen(pc::MODE_80X25_COLOUR, {"xyz"}, 0x1E, 2, 0);
    start();
    write_text("!");
    EXPECT_EQ(cell(3, 1).attr, 0x1E);
    set_text_color(4);
    // Drops the text colour 4 set just before, clears the screen and switches to 40 columns.
    set_text_mode(1);
    EXPECT_EQ(video().columns(), 40);
    EXPECT_EQ(cell(1, 1).ch, ' ');
    write_text("m");
    EXPECT_EQ(cell(1, 1).attr, 0x1E);
    go_to(40, 25);  // the whole 40-column screen is the window
    EXPECT_EQ(where_x(), 40);
}

TEST_F(Console, BellRingsAndPrintsNothing) {
    // The literal is split because a hex escape takes all hex digits that follow it, and b is one.
    write_text(
        "a\x07"
        "b");
    EXPECT_EQ(host.pc().take_bells(), 1U);
    EXPECT_EQ(test::row_text(video(), 1), "ab");
    beep();
    // Reading the count also resets it, so the 1 here is the bell from beep alone.
    EXPECT_EQ(host.pc().take_bells(), 1U);
    EXPECT_EQ(where_x(), 3);
}

// Rounding goes by the exact binary value, with halves away from zero. The width is a minimum: 5
// in width 4 gets three spaces, while 12345.7 overruns a width of 3 uncut. A negative number that
// rounds to zero loses its sign.
TEST(ConsoleNumbers, RealText) {
    struct Case {
        double x;
        int width;
        int decimals;
        const char* text;
    };
    for (const Case& c : {
             Case{0, 1, 0, "0"},
             Case{7, 1, 0, "7"},
             Case{12.5, 1, 0, "13"},
             Case{-2.5, 1, 0, "-3"},
             Case{-0.4, 1, 0, "0"},
             Case{3.3, 1, 2, "3.30"},
             Case{0.05, 1, 2, "0.05"},
             Case{61.7, 1, 2, "61.70"},
             Case{0.125, 1, 2, "0.13"},  // an exact half goes away from zero
             Case{1.005, 1, 2, "1.00"},  // 1.00499999... in binary
             Case{9.995, 1, 2, "9.99"},  // 9.99499999...
             Case{99.999, 1, 2, "100.00"},
             Case{-1.5, 1, 2, "-1.50"},
             Case{5, 4, 0, "   5"},
             Case{-12.25, 8, 1, "   -12.3"},
             Case{12345.678, 3, 1, "12345.7"},
         }) {
        EXPECT_EQ(real_text(c.x, c.width, c.decimals), c.text)
            << c.x << ":" << c.width << ":" << c.decimals;
    }
}

TEST_F(Console, WriteIntAndWriteReal) {
    write_int(-32768);
    write_text(" ");
    write_int(0);
    write_text(" ");
    write_real(2.5, 5, 1);
    EXPECT_EQ(test::row_text(video(), 1), "-32768 0   2.5");
}

// An extended key arrives in two reads, first 0 and then its scan code. Were the flush to drop the
// second half, a caller that has already read the 0 would take the next key for a scan code.
TEST_F(Console, ReadKeyHoldsBackTheScanCodeOfAnExtendedKeyThroughAFlush) {
    host.press_extended(0x48);  // up arrow
    host.type("a");
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 0);
    flush_keyboard();  // empties the buffer ("a"), not the held-back code
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_FALSE(key_pressed());
}

TEST_F(Console, BreakKeyStopsAtTheNextWriteWithCaretC) {
    write_text("ab");
    host.press_break();
    EXPECT_EQ(stop_of([] { (void)key_pressed(); }), std::nullopt);  // a key check is no write
    // The break is noticed before any output, so cd never appears. Then ^C and a line end are
    // written, and the program stops with exit code 255.
    EXPECT_EQ(stop_of([] { write_text("cd"); }), 255);
    EXPECT_EQ(test::row_text(video(), 1), "ab^C");
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 2);
}

TEST_F(Console, BreakKeyStopsAReadKey) {
    // No key is ever typed, so read_key is still waiting when the break comes at 50 ms.
    host.at_ms(50, [](host::ScriptHost& h) { h.press_break(); });
    EXPECT_EQ(stop_of([] { read_key(); }), 255);
    EXPECT_EQ(test::row_text(video(), 1), "^C");
}

TEST_F(Console, ToneOnIgnoresEighteenHertzOrLess) {
    tone_on(18);
    wait_ms(10);
    tone_on(19);
    wait_ms(10);
    tone_off();
    // The comma lets the extra millisecond pass before the list of tones is fetched, after
    // tone_off.
    const auto& tones = (wait_ms(1), host.tones());
    ASSERT_EQ(tones.size(), 1U);
    EXPECT_EQ(tones[0].hz, 19);
    EXPECT_DOUBLE_EQ(tones[0].length_ms, 10);
}

TEST_F(Console, TimeAndDateComeFromTheClock) {
    host.set_clock(pc::LocalTime{2025, 1, 5, 0, 23, 59, 7, 42});
    const ClockTime t = get_time();
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.hundredths, 42);
    // 23:59:07 plus 60 seconds is 00:00:07 on the next day, so the date and the weekday must both
    // move on, from Sunday 0 to Monday 1.
    host.advance_ms(60'000);  // past midnight
    const CalendarDate d = get_date();
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 6);
    EXPECT_EQ(d.day_of_week, 1);
}

}  // namespace
}  // namespace nb
