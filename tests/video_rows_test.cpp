// The video adapter's row marks: every way of changing what a presenter shows marks the rows it
// changed, and only those, for every reader that has not looked since.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "pc/video.hpp"

namespace nb::pc {
namespace {

// The rows marked as changed after a look at generation `seen`.
std::set<int> rows_changed_since(const VideoAdapter& video, std::uint64_t seen) {
    // A reader keeps one number, the generation at its last look; a row counts as changed when its
    // own generation is greater. Equality means the change was already there at that look.
    std::set<int> rows;
    // Goes through all of screen memory, not just the rows on show, so a stray mark below the
    // screen is caught too.
    for (int row = 0; row < MEMORY_ROWS; ++row) {
        if (video.row_generation(row) > seen) rows.insert(row);
    }
    return rows;
}

// The expected set for changes that affect the whole display. It runs to MEMORY_ROWS, so marking
// only the 25 visible rows would not satisfy it.
std::set<int> every_row() {
    std::set<int> rows;
    for (int row = 0; row < MEMORY_ROWS; ++row) rows.insert(row);
    return rows;
}

TEST(VideoRows, EachWriterMarksTheRowsItChanged) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::function<void(VideoAdapter&)> change;
        // The exact set: a row missing from the marks fails the case, and so does an extra one.
        std::set<int> rows;
    };
    // Offsets into the segment are two bytes a cell, character then attribute. (10 * 80 + 79) * 2
    // + 1 is 1759, cell 879, row 10. In 40 columns (3 * 40 + 39) * 2 is 318, cell 159, row 3;
    // dividing by 80 would wrongly give row 1.
    const std::vector<Case> cases = {
        {"set_cell",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) {
             v.set_cell(5, 7, Cell{'x', 0x1E});
         },
         {7}},
        {"set_cell off the screen",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) {
             // Column 80 is one past the last; carried on in memory it would land on row 8, so no
             // mark at all is expected.
             v.set_cell(80, 7, Cell{'x', 0x1E});
         },
         {}},
        {"set_char on the last row",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.set_char(0, 24, 'y'); },
         {24}},
        {"write_byte, an attribute at the end of a row",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.write_byte(SEGMENT_COLOUR, (10 * 80 + 79) * 2 + 1, 0x4F); },
         {10}},
        {"write_byte in 40 columns",
         MODE_40X25_COLOUR,
         [](VideoAdapter& v) { v.write_byte(SEGMENT_COLOUR, (3 * 40 + 39) * 2, 'z'); },
         {3}},
        {"write_byte past the visible page",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.write_byte(SEGMENT_COLOUR, 0x7FFF, 1); },
         {static_cast<int>(0x7FFF / 2 / 80)}},
        {"write_byte to the segment no one answers at",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.write_byte(SEGMENT_MONO, 0, 'q'); },
         {}},
        {"scroll_up of a window",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.scroll_up(2, 4, 30, 6, 1, 0x17); },
         {4, 5, 6}},
        {"scroll_up blanking the window",
         MODE_40X25_COLOUR,
         [](VideoAdapter& v) { v.scroll_up(0, 20, 39, 30, 0, 0x70); },
         {20, 21, 22, 23, 24}},
        {"scroll_up of an empty rectangle",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.scroll_up(10, 4, 9, 6, 1, 0x17); },
         {}},
        {"set_cursor: the rows it leaves and enters",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.set_cursor(0, 9); },
         {2, 9}},
        {"set_cursor_shape: the cursor's row",
         MODE_80X25_COLOUR,
         [](VideoAdapter& v) { v.set_cursor_shape(0x20, 0); },
         {2}},
        {"set_blink off", MODE_80X25_COLOUR, [](VideoAdapter& v) { v.set_blink(false); },
         every_row()},
        {"set_blink as it was", MODE_80X25_COLOUR, [](VideoAdapter& v) { v.set_blink(true); }, {}},
        {"set_mode", MODE_80X25_COLOUR, [](VideoAdapter& v) { v.set_mode(MODE_40X25_COLOUR); },
         every_row()},
        {"set_rows", MODE_80X25_COLOUR, [](VideoAdapter& v) { v.set_rows(43); }, every_row()},
    };
    for (const Case& c : cases) {
        VideoAdapter video;
        // Setting the mode and cursor marks rows itself, so both come before the generation is
        // read. The cursor cases depend on row 2 being where it starts.
        video.set_mode(c.mode);
        video.set_cursor(3, 2);
        const std::uint64_t seen = video.generation();
        c.change(video);
        EXPECT_EQ(rows_changed_since(video, seen), c.rows) << c.name;
        // The overall generation moves exactly when some row is marked, so a change without effect
        // leaves it alone.
        EXPECT_EQ(video.generation() > seen, !c.rows.empty()) << c.name;
    }
}

TEST(VideoRows, EachReaderSeesEveryChangeSinceItsOwnLastLook) {
    VideoAdapter video;
    const std::uint64_t first_look = video.generation();  // both readers look
    video.set_cell(0, 3, Cell{'a', 0x07});
    const std::uint64_t second_look = video.generation();  // only the first reader looks again
    EXPECT_EQ(rows_changed_since(video, first_look), (std::set<int>{3}));
    // Row 3 again, already marked before the second look: its mark has to move on, not merely stay
    // set.
    video.set_cell(1, 3, Cell{'b', 0x07});
    video.set_char(0, 5, 'c');
    // The first reader sees the row it has seen change again; the second everything.
    EXPECT_EQ(rows_changed_since(video, second_look), (std::set<int>{3, 5}));
    // Asking on behalf of one reader clears nothing for the other, which still gets both rows from
    // its older number.
    EXPECT_EQ(rows_changed_since(video, first_look), (std::set<int>{3, 5}));
    EXPECT_TRUE(rows_changed_since(video, video.generation()).empty());
}

TEST(VideoRows, RowsOutsideScreenMemoryCountAsChanged) {
    VideoAdapter video;
    // The rows just before and just past memory answer with the current generation, so they look
    // changed to a reader with an older number.
    EXPECT_EQ(video.row_generation(-1), video.generation());
    EXPECT_EQ(video.row_generation(MEMORY_ROWS), video.generation());
}

TEST(VideoRows, ACopyIsAnotherAdapter) {
    VideoAdapter video;
    const VideoAdapter copy = video;
    EXPECT_NE(copy.identity(), video.identity());
    VideoAdapter assigned;
    // Assignment must give a fresh identity, neither the one held before nor the source's.
    const std::uint64_t before = assigned.identity();
    assigned = video;
    EXPECT_NE(assigned.identity(), before);
    EXPECT_NE(assigned.identity(), video.identity());
}

}  // namespace
}  // namespace nb::pc
