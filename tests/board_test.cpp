/*
 * Checks the game's drawn screen, the lookup from a mouse position to a cell, and the random
 * numbers and shuffle behind the board. The drawing tests compare the whole 40 by 25 screen twice,
 * once as characters and once as one colour letter per position. The hit tests take positions from
 * a fixed table and from the window records that describe the boxes. The chance tests replace the
 * program-wide random source with one that gives chosen values, so that edge results and the order
 * of exchanges can be worked out by hand; that source has to be removed again before the next test
 * runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "game/board.hpp"
#include "game/chance.hpp"
#include "game/turns.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"
#include "windows/window_table.hpp"

namespace nb {
namespace {

using test::GameScreen;

// ---- the game screen

TEST(BoardDrawing, WholeScreenAfterBoardAndTitle) {
    // The drawing calls take no screen argument, so this has to exist before they run and stay
    // alive until the comparisons are done.
    GameScreen screen;
    draw_board();
    draw_title();
    // clang-format off
    const std::string cells4 = "║    ║║    ║║    ║║    ║";
    // Four frames of 6 columns make 24; with the gap of 5 and a box of 11, a row comes to 40.
    const std::string top4 = "╔════╗╔════╗╔════╗╔════╗";
    const std::string bottom4 = "╚════╝╚════╝╚════╝╚════╝";
    const std::string box_top = "╔═════════╗";
    const std::string box_mid = "║         ║";
    const std::string box_bottom = "╚═════════╝";
    const std::string gap = "     ";
    const std::string expected_text =
        "╔══════════════════════════════════════╗\n"
        "║NUMBLITZ, by Team Blitz, 14-Apr-98    ║\n"
        "╚══════════════════════════════════════╝\n"
        "                              Target:   \n" +
        top4 + gap + box_top + "\n" +                //  5
        cells4 + gap + box_mid + "\n" +              //  6
        cells4 + gap + box_mid + "\n" +              //  7
        cells4 + gap + box_mid + "\n" +              //  8
        bottom4 + gap + box_bottom + "\n" +          //  9
        top4 + gap + " Time:     \n" +               // 10
        cells4 + gap + box_top + "\n" +              // 11
        cells4 + gap + box_mid + "\n" +              // 12
        cells4 + gap + box_bottom + "\n" +           // 13
        bottom4 + gap + " Best time:\n" +            // 14
        top4 + gap + box_top + "\n" +                // 15
        cells4 + gap + box_mid + "\n" +              // 16
        cells4 + gap + box_bottom + "\n" +           // 17
        cells4 + gap + " Again:    \n" +             // 18
        bottom4 + gap + box_top + "\n" +             // 19
        top4 + gap + box_mid + "\n" +                // 20
        cells4 + gap + box_mid + "\n" +              // 21
        cells4 + gap + box_bottom + "\n" +           // 22
        cells4 + "                \n" +              // 23
        bottom4 + "                \n" +             // 24
        "                                        \n";  // 25
    // Blank positions count too, so a stray character on the ground or in row 25 fails here.
    EXPECT_EQ(test::screen_text(screen.video()), expected_text);

    // w ground and frames (white on light grey), r labels, t title, T target box, 0-7 yellow on
    // the cell backgrounds (the time, best and question boxes are 1, yellow on blue).
    const std::string w40(40, 'w');
    // Laid out row for row like the text above, but frames count as ground, so only interiors
    // carry a digit. Eight backgrounds serve sixteen cells: the third row of cells repeats 0-3 and
    // the fourth repeats 4-7.
    const std::string expected_attrs =
        w40 + "\n" +
        "w" + std::string(38, 't') + "w\n" +
        w40 + "\n" +
        std::string(29, 'w') + "rrrrrrrr" + "www\n" +
        w40 + "\n" +
        "w0000ww1111ww2222ww3333w" "wwwww" "wTTTTTTTTTw\n"
        "w0000ww1111ww2222ww3333w" "wwwww" "wTTTTTTTTTw\n"
        "w0000ww1111ww2222ww3333w" "wwwww" "wTTTTTTTTTw\n" +
        w40 + "\n" +
        std::string(29, 'w') + "rrrrrr" + "wwwww\n" +
        "w4444ww5555ww6666ww7777w" "wwwww" "wwwwwwwwwww\n"
        "w4444ww5555ww6666ww7777w" "wwwww" "w111111111w\n"
        "w4444ww5555ww6666ww7777w" "wwwww" "wwwwwwwwwww\n" +
        std::string(29, 'w') + "rrrrrrrrrrr\n" +
        w40 + "\n" +
        "w0000ww1111ww2222ww3333w" "wwwww" "w111111111w\n"
        "w0000ww1111ww2222ww3333w" "wwwww" "wwwwwwwwwww\n"
        "w0000ww1111ww2222ww3333w" "wwwww" "rrrrrrrwwww\n" +
        w40 + "\n" +
        "wwwwwwwwwwwwwwwwwwwwwwww" "wwwww" "w111111111w\n"
        "w4444ww5555ww6666ww7777w" "wwwww" "w111111111w\n"
        "w4444ww5555ww6666ww7777w" "wwwww" "wwwwwwwwwww\n"
        "w4444ww5555ww6666ww7777w" "wwwwwwwwwwwwwwww\n" +
        w40 + "\n" + w40 + "\n";
    // clang-format on
    EXPECT_EQ(test::screen_attrs(screen.video(), test::game_legend(), 1, 25), expected_attrs);

    // Windows count from 1. After both drawing calls the title's record is the only one whose line
    // is 1; drawing the empty boxes leaves theirs at 0.
    for (std::int16_t n = 1; n <= WINDOW_COUNT; ++n) {
        EXPECT_EQ(window_rec(n).line, n == WIN_TITLE ? 1 : 0) << "window " << n;
    }
}

// The bar has 38 inner columns, so 37 characters leave the last one free. That matters because the
// console scrolls a window as soon as its bottom-right position is written.
TEST(BoardDrawing, TitleFitsItsBarUncut) {
    EXPECT_LE(TITLE_TEXT.size(), 37U);
    // Searching backwards from position 0 can match only at position 0, which makes this a
    // starts-with check.
    EXPECT_EQ(TITLE_TEXT.rfind("NUMBLITZ, ", 0), 0U);
    // The expected ending is 11 characters long, comma and space included.
    EXPECT_EQ(TITLE_TEXT.substr(TITLE_TEXT.size() - 11), ", 14-Apr-98");
}

// ---- the hit test

TEST(CellAt, CellOneAdmitsColumnValues2To9AndRows5To7) {
    // Rows count screen lines from 0, while columns count half characters: a value is twice the
    // 0-based screen column, plus 0 or 1. Cell 1 has its interior in screen columns 1 to 4, which
    // gives the values 2 to 9, and its right frame in column 5 starts at 10.
    struct Probe {
        std::uint16_t row, column;
        std::int16_t cell;
    };
    const Probe probes[] = {
        {5, 2, 1},        {5, 9, 1},       {7, 2, 1},
        {7, 9, 1},                                            // interior corners, odd half-step
        {4, 2, NO_CELL},  {8, 2, NO_CELL},                    // top and bottom frame
        {5, 1, NO_CELL},  {5, 0, NO_CELL}, {5, 10, NO_CELL},  // left and right frame
        {5, 12, NO_CELL}, {5, 14, 2},                         // cell 2's left frame, interior
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(cell_at(p.row, p.column), p.cell) << "row " << p.row << " column " << p.column;
    }
}

TEST(CellAt, InteriorCornersOfEveryCellAndItsFrames) {
    for (std::int16_t i = 1; i <= 16; ++i) {
        // The record holds the frame's corners counted from 1. The first interior column counted
        // from 0 is therefore x1 itself, and the last is x2 - 2.
        const WindowRec& w = window_rec(i);
        // 0-based screen cells of the interior corners, as mouse units.
        const auto left = static_cast<std::uint16_t>(2 * w.x1);
        // For cell 1, x2 is 6, so this is 2 * (6 - 2) = 8, the even half of the last interior
        // column.
        const auto right = static_cast<std::uint16_t>(2 * (w.x2 - 2));
        const auto top = static_cast<std::uint16_t>(w.y1);
        const auto bottom = static_cast<std::uint16_t>(w.y2 - 2);
        for (const std::uint16_t row : {top, bottom}) {
            for (const std::uint16_t column : {left, right}) {
                EXPECT_EQ(cell_at(row, column), i) << "cell " << i;
            }
        }
        // One whole character is 2 column units but 1 row unit, so these four probes land on the
        // left, right, top and bottom frame.
        EXPECT_EQ(cell_at(top, static_cast<std::uint16_t>(left - 2)), NO_CELL) << "cell " << i;
        EXPECT_EQ(cell_at(top, static_cast<std::uint16_t>(right + 2)), NO_CELL) << "cell " << i;
        EXPECT_EQ(cell_at(static_cast<std::uint16_t>(top - 1), left), NO_CELL) << "cell " << i;
        EXPECT_EQ(cell_at(static_cast<std::uint16_t>(bottom + 1), left), NO_CELL) << "cell " << i;
    }
}

TEST(CellAt, BoxesTitleAndGroundAreNoCell) {
    // 0-based screen cells: the gap right of the grid, each box, the title bar, rows 1 and 25.
    const std::pair<int, int> cells[] = {{26, 10}, {24, 5}, {28, 22}, {34, 6},  {34, 11}, {34, 15},
                                         {34, 19}, {10, 1}, {0, 0},   {10, 24}, {39, 24}};
    // The pairs hold column first, while cell_at takes the row first and wants the column doubled.
    for (const auto& [column, row] : cells) {
        EXPECT_EQ(cell_at(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(2 * column)),
                  NO_CELL)
            << column << "," << row;
    }
}

// ---- chance

class Chance : public ::testing::Test {
  protected:
    // The source installed by draw_with holds a pointer to this fixture, so it must be gone before
    // the fixture is destroyed. Passing nullptr brings back the generator that seed_random seeds.
    void TearDown() override { set_random_source(nullptr); }
    // A source that gives r and counts the draws.
    void draw_with(double r) {
        draws = 0;
        // The value r is copied into the source because it is called long after draw_with has
        // returned; the counter is reached through the fixture.
        set_random_source([this, r] {
            ++draws;
            return r;
        });
    }
    int draws = 0;
};

// The expected values fit low + floor(r * (high - low + 1)). For -3 to 3 at 0.5 that is -3 +
// floor(3.5) = 0, and for 0 to 15 at 0.5 it is 8. An empty range gives 0 without using up a draw,
// while a range of one value still draws once, which matters to anything that counts on the
// sequence.
TEST_F(Chance, RandomBetweenAtChosenValues) {
    struct Case {
        std::int16_t low, high;
        double r;
        std::int16_t result;
        int draws;
    };
    // The largest double below 1, and so the highest value a source for [0, 1) can give.
    const double just_below_one = std::nextafter(1.0, 0.0);
    const Case cases[] = {
        {0, 15, 1e-12, 0, 1},
        {0, 15, just_below_one, 15, 1},
        {0, 15, 0.5, 8, 1},
        {-3, 3, 0.0, -3, 1},
        {-3, 3, 0.5, 0, 1},
        {-3, 3, just_below_one, 3, 1},
        {5, 4, 0.5, 0, 0},  // low > high: nothing drawn
        {7, 7, 0.99, 7, 1},
        {-32768, 32767, just_below_one, 32767, 1},  // the span does not overflow
        {-32768, 32767, 0.0, -32768, 1},
    };
    for (const Case& c : cases) {
        draw_with(c.r);
        EXPECT_EQ(random_between(c.low, c.high), c.result)
            << "(" << c.low << ", " << c.high << ") at r = " << c.r;
        EXPECT_EQ(draws, c.draws) << "(" << c.low << ", " << c.high << ")";
    }
}

// With 64000 draws in 16 bins, 4000 are expected in each, with a standard deviation of about 61,
// so a margin of 400 is wide. The fixed seed makes the outcome repeatable.
TEST_F(Chance, GeneratorIsUniformInTheHalfOpenInterval) {
    seed_random(123456);
    std::vector<int> counts(16, 0);
    double smallest = 1;
    double largest = 0;
    for (int i = 0; i < 64000; ++i) {
        const double r = random_real();
        ASSERT_GE(r, 0.0);
        // Stops the test before a value of 1 could index bin 16, one past the end of the counts.
        ASSERT_LT(r, 1.0);
        smallest = std::min(smallest, r);
        largest = std::max(largest, r);
        ++counts[static_cast<std::size_t>(r * 16)];
    }
    EXPECT_LT(smallest, 0.001);
    EXPECT_GT(largest, 0.999);
    for (const int count : counts) EXPECT_NEAR(count, 4000, 400);
}

TEST_F(Chance, SeedChoosesTheSequence) {
    // Seeds afresh on each call, so two calls with the same seed must give the same eight values.
    auto sequence = [](std::uint32_t seed) {
        seed_random(seed);
        std::vector<double> values;
        for (int i = 0; i < 8; ++i) values.push_back(random_real());
        return values;
    };
    EXPECT_EQ(sequence(4711), sequence(4711));
    EXPECT_NE(sequence(4711), sequence(4712));
    EXPECT_NE(sequence(0), sequence(1));
}

// The shuffle walks positions 1 to 16 and exchanges each with a drawn partner. With partner 1
// throughout, the start 0, 1, 2 becomes 1, 0, 2 and then 2, 0, 1; after the last step 15 is in
// front and the rest have moved back by one.
TEST_F(Chance, ShuffleDrawsSixteenTimesAndKeepsAPermutation) {
    draw_with(0.0);  // every exchange with position 1
    Board b{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    shuffle_board(b);
    EXPECT_EQ(draws, 16);
    const Board after_ones{15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(b, after_ones);

    // From here on the real generator is used, seeded so that a failure can be repeated.
    set_random_source(nullptr);
    seed_random(99);
    Board identity{};
    std::iota(identity.begin(), identity.end(), std::int16_t{0});
    for (int turn = 0; turn < 2000; ++turn) {
        shuffle_board(b);
        // Sorting a copy keeps b as it is, so each shuffle starts from the result of the one
        // before.
        Board sorted = b;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, identity) << "after shuffle " << turn + 1;
    }
    EXPECT_NE(b, after_ones);
}

TEST_F(Chance, TheLastCellIsASwapPartnerToo) {
    // The highest draw picks cell 16: the first exchange is with the last cell, every later
    // one with the first.
    const double just_below_one = std::nextafter(1.0, 0.0);
    int draw = 0;
    // The source refers to a local counter, which works because nothing draws between the end of
    // this test and TearDown.
    set_random_source([&draw, just_below_one] { return draw++ == 0 ? just_below_one : 0.0; });
    Board b{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    shuffle_board(b);
    // The first exchange gives 15, 1, ..., 14, 0. Exchanging positions 2 to 16 with position 1
    // then leaves 15 in second place and brings 0 back to the front in the last step.
    const Board expected{0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(b, expected);
}

TEST_F(Chance, ResetPutsTheBoardBackInOrder) {
    seed_random(5);
    // This is the game's own shared board, not a local one as in the tests above.
    shuffle_board(board);
    reset_game_state();
    const Board in_order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(board, in_order);
}

}  // namespace
}  // namespace nb
