/*
 * Checks the text windows of the 40-column game screen: drawing frames, entering interiors,
 * writing lines that are cut and scrolled, and prompting for an answer. A test puts up a
 * GameScreen, calls free functions that act on it without being handed it, then reads back cells,
 * attributes, cursor, line counter and bells. Table-driven suites carry the limits of bounds, text
 * length and key handling, while single tests cover scrolling, colours and held-back keys. Error
 * stops arrive as ProgramStop exceptions, which stop_code turns into a number so that the screen
 * left behind can still be examined.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"
#include "windows/window_prompt.hpp"
#include "windows/window_table.hpp"
#include "windows/window_text.hpp"

namespace nb {
namespace {

using test::GameScreen;

// The text of screen cells left..right, top..bottom (0-based, inclusive), one line per row.
std::string rect_text(const pc::VideoAdapter& video, int left, int top, int right, int bottom) {
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        const std::string line = test::screen_text(video, row + 1, row + 1);
        // Each glyph is one code point; frame glyphs take three bytes in UTF-8.
        std::u32string wide;
        // The lead byte tells a glyph's length, so the walk lands on glyph starts only. The
        // newline gets an entry too: after 40 glyphs, wide[40] is its offset.
        for (std::size_t i = 0; i < line.size();) {
            const auto b = static_cast<unsigned char>(line[i]);
            const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            wide.push_back(static_cast<char32_t>(i));  // the byte offset of the glyph
            i += n;
        }
        // Columns become byte offsets: for columns 0 to 5 of a frame's top edge the cut runs from
        // byte 0 to wide[6], which is 18, six glyphs of three bytes. The row must have a glyph at
        // column `left`, as the index is not checked.
        const std::size_t from = wide[static_cast<std::size_t>(left)];
        const std::size_t to = static_cast<std::size_t>(right + 1) < wide.size()
                                   ? wide[static_cast<std::size_t>(right + 1)]
                                   : line.size() - 1;  // before the newline
        out += line.substr(from, to - from) + "\n";
    }
    return out;
}

std::string rect_attrs(const pc::VideoAdapter& video, int left, int top, int right, int bottom) {
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        const std::string line = test::screen_attrs(video, test::game_legend(), row + 1, row + 1);
        // The legend gives one character per cell, so columns index the string directly, without
        // the byte offsets rect_text needs.
        out += line.substr(static_cast<std::size_t>(left),
                           static_cast<std::size_t>(right - left + 1)) +
               "\n";
    }
    return out;
}

// Runs a procedure that may stop the program; gives the exit code or -1 when it returned.
template <typename F>
int stop_code(F&& procedure) {
    // The error stops tested here carry exit code 0, which leaves -1 free to mean a normal return.
    // Any other exception passes through and fails the test.
    try {
        procedure();
    } catch (const ProgramStop& stop) {
        return stop.exit_code;
    }
    return -1;
}

// googletest builds the fixture anew for each test, so no window's line counter or cursor is
// expected to carry over from the test before.
class Frames : public ::testing::Test, public GameScreen {};

// The whole screen is first given a colour unlike the frame's, so a cell whose attribute was left
// alone shows up as '4' among the 'w' cells. Only the lower right corner of the frame does: its
// glyph is drawn but its attribute is not.
TEST_F(Frames, BottomRightCornerKeepsTheAttributeOfItsCell) {
    set_text_color(14);
    set_back_color(4);
    clear_window();  // yellow on red everywhere
    colors_board();
    draw_frame(1);
    EXPECT_EQ(rect_text(video(), 0, 4, 5, 8),
              "╔════╗\n"
              "║    ║\n"
              "║    ║\n"
              "║    ║\n"
              "╚════╝\n");
    EXPECT_EQ(rect_attrs(video(), 0, 4, 5, 8),
              "wwwwww\n"
              "w4444w\n"
              "w4444w\n"
              "w4444w\n"
              "wwwww4\n");
    // The whole screen is active and the cursor on the first interior cell.
    EXPECT_EQ(where_x(), 2);
    // Window 1's frame starts at column 1, row 5, so its interior starts at column 2, row 6. The
    // video adapter counts from 0, which makes that cell (1, 5) below.
    EXPECT_EQ(where_y(), 6);
    write_text("X");
    EXPECT_EQ(video().cell(1, 5).ch, 'X');
    EXPECT_EQ(window_rec(1).line, 0);
}

TEST_F(Frames, WindowsReachingColumn40DoNotScroll) {
    // A marker in the bottom row: one scroll of the screen would lift it to row 23, and the check
    // of cell (0, 24) would fail.
    video().set_cell(0, 24, pc::Cell{'M', 0x7F});
    for (std::int16_t n = WIN_TARGET; n <= WIN_TITLE; ++n) {
        colors_board();
        draw_frame(n);
    }
    EXPECT_EQ(test::row_text(video(), 1), "╔══════════════════════════════════════╗");
    EXPECT_EQ(test::row_text(video(), 2), "║                                      ║");
    EXPECT_EQ(rect_text(video(), 29, 4, 39, 8),
              "╔═════════╗\n"
              "║         ║\n"
              "║         ║\n"
              "║         ║\n"
              "╚═════════╝\n");
    EXPECT_EQ(video().cell(0, 24).ch, 'M');
    // Window 21's first interior cell, screen position (2, 2).
    EXPECT_EQ(video().cursor_column(), 1);
    EXPECT_EQ(video().cursor_row(), 1);
}

TEST_F(Frames, CornerInTheScreensLastCellDoesNotScroll) {
    // Here the marker sits in the top row, the first one lost when the screen scrolls. The frame's
    // lower right corner falls on column 40, row 25, where ordinary output would move the cursor
    // past the end of the screen.
    video().set_cell(0, 0, pc::Cell{'M', 0x7F});
    draw_frame_of(WindowRec{30, 20, 40, 25, 0, 14, 1}, 22);
    EXPECT_EQ(video().cell(0, 0).ch, 'M');
    EXPECT_EQ(test::row_text(video(), 25), "                             ╚═════════╝");
    EXPECT_EQ(video().cursor_column(), 30);
    EXPECT_EQ(video().cursor_row(), 20);
}

// Columns 5 and 6 hold just the two sides, so the interior would run from column 6 to column 5.
// That entering it is refused is checked by the two_columns case of Bounds.
TEST_F(Frames, TwoColumnFrameIsDrawnButCannotBeEntered) {
    draw_frame_of(WindowRec{5, 5, 6, 8, 0, 14, 1}, 22);
    EXPECT_EQ(rect_text(video(), 4, 4, 5, 7),
              "╔╗\n"
              "║║\n"
              "║║\n"
              "╚╝\n");
}

// Each rectangle through both bounds tests: the frame's (columns to 80) and the interior's
// (columns to 40, never empty).
struct BoundsCase {
    const char* name;
    // Frame corners, 1-based and inclusive. The interior lies one cell further in on each side, so
    // x2 = 41 still gives an interior that ends at column 40.
    WindowRec rect;
    bool frame_passes;
    bool interior_passes;
};
// A failing case is named in the report.
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

// The two tests are independent: a rectangle may pass either one and fail the other, so each case
// states both results.
class Bounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, FrameAndInteriorTests) {
    const BoundsCase& c = GetParam();
    GameScreen screen;
    go_to(1, 1);
    // The rectangle comes from the case and 22 serves as the number named in the message.
    const int frame_stop = stop_code([&] { draw_frame_of(c.rect, 22); });
    if (c.frame_passes) {
        EXPECT_EQ(frame_stop, -1);
    } else {
        EXPECT_EQ(frame_stop, 0);
        // The message starts at the cursor, set to the top left above, and wraps after 40
        // characters, in the middle of "bounds".
        EXPECT_EQ(test::row_text(screen.video(), 1), "Program error: Window frame 22 out of bo");
        EXPECT_EQ(test::row_text(screen.video(), 2), "unds");
    }

    // A fresh screen, so that a message from the frame test can't be taken for one from the
    // interior test.
    GameScreen again;
    go_to(1, 1);
    const int window_stop = stop_code([&] { enter_window_of(c.rect, 22); });
    if (c.interior_passes) {
        EXPECT_EQ(window_stop, -1);
        EXPECT_EQ(where_x(), 1);
        EXPECT_EQ(where_y(), 1);
        // where_x and where_y count within the window, the adapter from 0 on the whole screen. The
        // interior's first column is x1 + 1 counted from 1, hence x1 counted from 0; the same
        // holds for y1.
        EXPECT_EQ(again.video().cursor_column(), c.rect.x1);
        EXPECT_EQ(again.video().cursor_row(), c.rect.y1);
    } else {
        EXPECT_EQ(window_stop, 0);
        EXPECT_EQ(test::row_text(again.video(), 1), "Program error: Window 22 out of bounds");
    }
}

// Pairs on either side of a limit: x2 = 41 against 42 for the interior, 80 against 81 for the
// frame, y2 = 25 against 26 for the frame. With x1 = 0 the frame is off the screen, yet the
// interior starts at column 1 and passes. With two columns or two rows the interior is empty and
// fails, though the frame can be drawn.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, Bounds,
    ::testing::Values(BoundsCase{"x1_0", {0, 5, 6, 9, 0, 14, 1}, false, true},
                      BoundsCase{"y1_0", {1, 0, 6, 9, 0, 14, 1}, false, true},
                      BoundsCase{"x2_41", {30, 5, 41, 9, 0, 14, 1}, true, true},
                      BoundsCase{"x2_42", {30, 5, 42, 9, 0, 14, 1}, true, false},
                      BoundsCase{"x2_80", {1, 5, 80, 9, 0, 14, 1}, true, false},
                      BoundsCase{"x2_81", {1, 5, 81, 9, 0, 14, 1}, false, false},
                      BoundsCase{"y2_25", {1, 20, 6, 25, 0, 14, 1}, true, true},
                      BoundsCase{"y2_26", {1, 20, 6, 26, 0, 14, 1}, false, true},
                      BoundsCase{"two_columns", {5, 5, 6, 9, 0, 14, 1}, true, false},
                      BoundsCase{"two_rows", {5, 5, 9, 6, 0, 14, 1}, true, false},
                      BoundsCase{"x1_equals_x2", {5, 5, 5, 9, 0, 14, 1}, false, false},
                      BoundsCase{"x1_after_x2", {9, 5, 5, 9, 0, 14, 1}, false, false},
                      BoundsCase{"negative", {-3, -3, -1, -1, 0, 14, 1}, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(WindowNumbers, NumbersOutsideTheTableStopWithTheirNumber) {
    {
        GameScreen screen;
        go_to(1, 1);
        EXPECT_EQ(stop_code([] { draw_frame(-3); }), 0);
        EXPECT_EQ(test::row_text(screen.video(), 1), "Program error: Window frame -3 out of bo");
    }
    {
        GameScreen screen;
        go_to(1, 1);
        // 22 is the first number past the title window, 21. A write meets the interior's test, so
        // the message lacks the word "frame".
        EXPECT_EQ(stop_code([] { window_write(22, "x"); }), 0);
        EXPECT_EQ(test::row_text(screen.video(), 1), "Program error: Window 22 out of bounds");
    }
}

// Guards the window table itself: a rectangle changed so that its frame or interior leaves the
// limits makes this fail and names the window.
TEST(WindowTable, EveryWindowPassesBothTests) {
    GameScreen screen;
    for (std::int16_t n = 1; n <= WINDOW_COUNT; ++n) {
        EXPECT_EQ(stop_code([n] {
                      draw_frame(n);
                      enter_window(n);
                  }),
                  -1)
            << "window " << n;
    }
}

// ---- window_write

struct WriteCase {
    const char* name;
    std::int16_t window;
    const char* text;
    // The interior's rows at full width. The last column stays blank because a chunk is one
    // character narrower than the window.
    std::vector<std::string> interior;
    // The line counter stops at the window's height: ten characters in a cell make four chunks,
    // but the counter ends at 3.
    std::int16_t line;
};
// A failing case is named in the report.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class Write : public ::testing::TestWithParam<WriteCase> {};

// Text longer than the capacity is cut to it with "..." as its last three characters, then split
// into chunks of one line each. Twelve letters in a cell become "ABCDEFGH...", split as ABC, DEF,
// GH. and two dots; the fourth chunk scrolls ABC away.
TEST_P(Write, CutsChunksAndPlaces) {
    const WriteCase& c = GetParam();
    GameScreen screen;
    window_write(c.window, c.text);
    EXPECT_EQ(test::interior_text(screen.video(), c.window), c.interior);
    EXPECT_EQ(window_rec(c.window).line, c.line);
}

// Capacity C = H x W - 1, chunk K = W - 1: cells 11 and 3, the target box 26 and 8, the time
// box 8 and 8, the question box 17 and 8, the title 37 and 37.
INSTANTIATE_TEST_SUITE_P(
    Texts, Write,
    ::testing::Values(
        WriteCase{"empty_text_uses_a_line", 1, "", {"    ", "    ", "    "}, 1},
        WriteCase{"cell_9_fills_three_lines", 1, "ABCDEFGHI", {"ABC ", "DEF ", "GHI "}, 3},
        WriteCase{"cell_10_scrolls_once", 1, "ABCDEFGHIJ", {"DEF ", "GHI ", "J   "}, 3},
        WriteCase{"cell_capacity_uncut", 1, "ABCDEFGHIJK", {"DEF ", "GHI ", "JK  "}, 3},
        WriteCase{"cell_capacity_plus_one_cut", 1, "ABCDEFGHIJKL", {"DEF ", "GH. ", "..  "}, 3},
        WriteCase{"time_8_whole", WIN_TIME, "12345678", {"12345678 "}, 1},
        WriteCase{"time_9_cut", WIN_TIME, "123456789", {"12345... "}, 1},
        WriteCase{"target_capacity_uncut",
                  WIN_TARGET,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                  {"IJKLMNOP ", "QRSTUVWX ", "YZ       "},
                  3},
        WriteCase{"target_capacity_plus_one_cut",
                  WIN_TARGET,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ!",
                  {"IJKLMNOP ", "QRSTUVW. ", "..       "},
                  3},
        WriteCase{
            "again_capacity_uncut", WIN_AGAIN, "ABCDEFGHIJKLMNOPQ", {"IJKLMNOP ", "Q        "}, 2},
        WriteCase{"again_capacity_plus_one_cut",
                  WIN_AGAIN,
                  "ABCDEFGHIJKLMNOPQR",
                  {"IJKLMN.. ", ".        "},
                  2},
        WriteCase{"title_37_one_chunk",
                  WIN_TITLE,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk",
                  {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk "},
                  1},
        WriteCase{"title_38_cut",
                  WIN_TITLE,
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijkl",
                  {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh... "},
                  1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class WindowText : public ::testing::Test, public GameScreen {};

TEST_F(WindowText, EachCallStartsOnTheNextLineInTheWindowsColours) {
    window_write(1, " ");
    window_write(1, " 12");
    EXPECT_EQ(test::interior_text(video(), 1), (std::vector<std::string>{"    ", " 12 ", "    "}));
    EXPECT_EQ(window_rec(1).line, 2);
    // Only the characters written take the window's colours, yellow on black.
    EXPECT_EQ(rect_attrs(video(), 1, 5, 4, 6), "0www\n000w\n");
    // The cursor stands after the last character; the interior stays active.
    EXPECT_EQ(where_x(), 4);
    EXPECT_EQ(where_y(), 2);
}

// The box has three lines, so the fourth text pushes "one" out while the counter stays at 3.
TEST_F(WindowText, FullWindowScrollsForEachNewText) {
    for (const char* text : {"one", "two", "six", "ten"}) window_write(WIN_TARGET, text);
    EXPECT_EQ(test::interior_text(video(), WIN_TARGET),
              (std::vector<std::string>{"two      ", "six      ", "ten      "}));
    EXPECT_EQ(window_rec(WIN_TARGET).line, 3);
}

// With a height of one, each text scrolls its predecessor away. The texts get shorter or change
// length, so leftover characters of an older time would show.
TEST_F(WindowText, OneLineWindowsShowOnlyTheLatestText) {
    for (const std::int16_t n : {WIN_TIME, WIN_BEST, WIN_TITLE}) {
        window_write(n, "12.34");
        window_write(n, "7.5");
        window_write(n, "0.05");
        EXPECT_EQ(test::window_line(video(), n, 1), "0.05") << "window " << n;
        EXPECT_EQ(window_rec(n).line, 1);
    }
    // Nothing outside the interiors moved.
    EXPECT_EQ(test::row_text(video(), 11), "");
    EXPECT_EQ(test::row_text(video(), 13), "");
}

TEST_F(WindowText, ClearOnAFullWindowBlanksItInItsBackground) {
    colors_board();
    draw_frame(5);
    for (const char* text : {"a", "b", "c"}) window_write(5, text);
    // Stops the test here if the window isn't full, since the checks below are about clearing a
    // full one.
    ASSERT_EQ(window_rec(5).line, 3);
    // Colours unlike the window's own are made current, so the clear passes only if it takes its
    // colours from the window: 14 on 4, which is 4 * 16 + 14 = 0x4E.
    set_text_color(1);
    set_back_color(2);
    window_clear(5);
    EXPECT_EQ(test::interior_text(video(), 5), (std::vector<std::string>{"    ", "    ", "    "}));
    EXPECT_EQ(rect_attrs(video(), 0, 9, 5, 13),
              "wwwwww\n"
              "w4444w\n"
              "w4444w\n"
              "w4444w\n"
              "wwwwww\n");
    EXPECT_EQ(rect_text(video(), 0, 9, 5, 9), "╔════╗\n");
    EXPECT_EQ(window_rec(5).line, 0);
    EXPECT_EQ(where_x(), 1);
    EXPECT_EQ(where_y(), 1);
    EXPECT_EQ(text_attribute(), 0x4E);  // the window's colours stay current
}

// ---- window_prompt

// Keys as typed: a code 0 is followed by the scan code of an extended key.
std::vector<pc::KeyEntry> keys(std::string_view typed) {
    std::vector<pc::KeyEntry> out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(typed[i]);
        // Code and scan code go into one entry: "\0Hx\r" gives {0, 'H'}, {'x', 0} and {'\r', 0}. A
        // 0 at the very end has no scan code to take and becomes {0, 0}.
        if (code == 0 && i + 1 < typed.size()) {
            out.push_back({0, static_cast<std::uint8_t>(typed[++i])});
        } else {
            out.push_back({code, 0});
        }
    }
    return out;
}

struct PromptCase {
    const char* name;
    int lines_in_use;  // texts written into the question box before the prompt
    // A std::string, since a key sequence may contain a 0 that would end a C string; such a case
    // needs the s suffix on its literal.
    std::string typed;
    std::string answer;
    std::vector<std::string> interior;
    // The line the prompt itself took. The exit message may run on to another row without raising
    // it.
    std::int16_t line;
    // One for each refused key, and one for Escape or Ctrl-C.
    unsigned bells;
};
// A failing case is named in the report.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

class Prompt : public ::testing::TestWithParam<PromptCase> {};

// The question box has 9 columns and 2 lines. The four characters of "y/n?" leave room for 9 - 1 -
// 4 = 4 typed ones, so "abcdef" is answered with "abcd" and two bells.
TEST_P(Prompt, AnswerRowsAndLine) {
    const PromptCase& c = GetParam();
    GameScreen screen;
    for (int i = 1; i <= c.lines_in_use; ++i) window_write(WIN_AGAIN, "line " + std::to_string(i));
    // Keys typed before the prompt is shown are discarded.
    screen.host.type("zz");
    // The keys arrive while the prompt waits for the first one.
    screen.host.at_ms(100, [&c](host::ScriptHost& h) {
        for (const pc::KeyEntry& key : keys(c.typed)) h.pc().keyboard().push(key);
    });
    // A leftover value, which the prompt must replace even when the answer is empty.
    Text answer = "old";
    window_prompt(WIN_AGAIN, "y/n?", answer);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(test::interior_text(screen.video(), WIN_AGAIN), c.interior);
    EXPECT_EQ(window_rec(WIN_AGAIN).line, c.line);
    EXPECT_EQ(screen.bells(), c.bells);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Keys, Prompt,
    ::testing::Values(
        PromptCase{"enter_alone", 0, "\r", "", {"y/n?     ", "         "}, 1, 0},
        PromptCase{"typed_answer", 0, "yes\r", "yes", {"y/n?yes  ", "         "}, 1, 0},
        PromptCase{"escape_after_nothing", 0, "\x1b", "", {"y/n EXIT ", "stops    "}, 1, 1},
        PromptCase{"escape_after_y", 0, "y\x1b", "y", {"y/n? EXIT", " stops   "}, 1, 1},
        PromptCase{"ctrl_c_after_y", 0, "y\x03", "y", {"y/n? EXIT", " stops   "}, 1, 1},
        PromptCase{"backspace_after_prompt_beeps", 0, "\b\r", "", {"y/n?     ", "         "}, 1, 1},
        PromptCase{
            "backspaces_erase_typed_only", 0, "ab\b\b\b\r", "", {"y/n?     ", "         "}, 1, 1},
        PromptCase{"backspace_then_retype", 0, "ab\bc\r", "ac", {"y/n?ac   ", "         "}, 1, 0},
        PromptCase{"full_row_beeps", 0, "abcdef\r", "abcd", {"y/n?abcd ", "         "}, 1, 2},
        PromptCase{"extended_key_beeps_once", 0, "\0Hx\r"s, "x", {"y/n?x    ", "         "}, 1, 1},
        PromptCase{"control_code_beeps", 0, "\x01x\r", "x", {"y/n?x    ", "         "}, 1, 1},
        PromptCase{"code_127_is_printable", 0, "\x7f\r", "\x7f", {"y/n?⌂    ", "         "}, 1, 0},
        PromptCase{"second_line", 1, "n\r", "n", {"line 1   ", "y/n?n    "}, 2, 0},
        PromptCase{"full_window_scrolls_first", 2, "n\r", "n", {"line 2   ", "y/n?n    "}, 2, 0},
        PromptCase{"escape_on_last_line_scrolls", 2, "\x1b", "", {"y/n EXIT ", "stops    "}, 2, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Discarding typed keys doesn't reach a scan code that read_key holds back. The prompt then gets
// 'H' as an ordinary character and accepts it, unlike an extended key pressed during the prompt,
// which only beeps.
TEST(PromptKeys, HeldBackScanCodeIsTheFirstKey) {
    GameScreen screen;
    screen.host.press_extended('H');
    ASSERT_EQ(read_key(), 0);  // the scan code is held back for the next read
    screen.host.at_ms(100, [](host::ScriptHost& h) { h.type("\r"); });
    Text answer;
    window_prompt(WIN_AGAIN, "y/n?", answer);
    EXPECT_EQ(answer, "H");
    EXPECT_EQ(test::window_line(screen.video(), WIN_AGAIN, 1), "y/n?H");
}

// Eight characters fill all the columns a line may use, so both letters are refused with a bell
// and Enter returns an empty answer.
TEST(PromptLength, PromptOfWidthMinusOneLeavesNoRoom) {
    GameScreen screen;
    screen.host.at_ms(100, [](host::ScriptHost& h) { h.type("ab\r"); });
    Text answer;
    window_prompt(WIN_AGAIN, "12345678", answer);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(test::window_line(screen.video(), WIN_AGAIN, 1), "12345678");
    EXPECT_EQ(screen.bells(), 2U);
}

// One character more than the case above is an error of the program, not an empty answer: the call
// ends in a stop and never waits, so no keys are scheduled.
TEST(PromptLength, PromptAsWideAsTheWindowStops) {
    GameScreen screen;
    Text answer;
    EXPECT_EQ(stop_code([&] { window_prompt(WIN_AGAIN, "123456789", answer); }), 0);
    // Written from the start of the prompt row; the nine-column box scrolled twice.
    EXPECT_EQ(test::interior_text(screen.video(), WIN_AGAIN),
              (std::vector<std::string>{"mpt too l", "ong      "}));
    EXPECT_EQ(screen.bells(), 1U);
}

}  // namespace
}  // namespace nb
