// Where the picture stands in a host's output and which cell a point of the output is over.
#include <gtest/gtest.h>

#include "picture/picture_layout.hpp"

namespace nb {
namespace {

using host::CellPosition;
using host::Rect;

// An output with no area, or with negative sides, must give the default Rect, so callers never
// receive a negative size.
TEST(PictureLayout, FitsWholeMultiplesWhereTheyFillMostElseTheLargestFourToThree) {
    struct Case {
        const char* name;
        int width;
        int height;
        Rect expected;
    };
    // Sizes and offsets round down. 1170 x 2532 takes the full width, 1170 * 3 / 4 = 877.5 becomes
    // 877 high, and half of the 1655 rows left over puts the top at 827. At 760 x 560 the largest
    // 4:3 would be 746 x 560, yet 720 x 540 is expected because the whole multiple nearly fills
    // the output.
    const Case cases[] = {
        {"nominal", 720, 540, {0, 0, 720, 540}},
        {"twice", 1440, 1080, {0, 0, 1440, 1080}},
        {"full HD: twice, pillarboxed", 1920, 1080, {240, 0, 1440, 1080}},
        {"just under twice: the largest 4:3", 1439, 1079, {0, 0, 1438, 1079}},
        {"a tenth short of twice: still the largest 4:3", 1440, 974, {71, 0, 1298, 974}},
        {"twice fills 9/10: twice", 1600, 1080, {80, 0, 1440, 1080}},
        {"1024 x 768: the largest 4:3", 1024, 768, {0, 0, 1024, 768}},
        {"1366 x 768: the largest 4:3, pillarboxed", 1366, 768, {171, 0, 1024, 768}},
        {"1366 x 657 page: the largest 4:3", 1366, 657, {245, 0, 876, 657}},
        {"phone portrait 1170 x 2532: the full width", 1170, 2532, {0, 827, 1170, 877}},
        {"once fills 9/10: once", 760, 560, {20, 10, 720, 540}},
        {"taller than 4:3, no multiple: letterboxed", 640, 600, {0, 60, 640, 480}},
        {"wider than 4:3, no multiple: pillarboxed", 700, 300, {150, 0, 400, 300}},
        {"tiny", 4, 3, {0, 0, 4, 3}},
        {"empty", 0, 480, {}},
        {"negative", -5, -5, {}},
    };
    for (const Case& c : cases) {
        // EXPECT, not ASSERT, lets the remaining cases run after a mismatch; the name tells which
        // one failed.
        EXPECT_EQ(host::fit_picture(c.width, c.height), c.expected) << c.name;
    }
}

// Once either side is under 720 x 540 the picture keeps that size and stays centred, so its offset
// goes negative on the short side.
TEST(PictureLayout, TheWindowsPictureIsNeverBelowItsLeastSize) {
    struct Case {
        const char* name;
        int width;
        int height;
        Rect expected;
    };
    // The odd pixel fixes the rounding: (719 - 720) / 2 must go down to -1, where plain integer
    // division would give 0 and cut the right edge instead.
    const Case cases[] = {
        {"nominal", 720, 540, {0, 0, 720, 540}},
        {"above: as fit_picture", 1366, 768, {171, 0, 1024, 768}},
        {"too low: the least size, cut at top and bottom", 1000, 500, {140, -20, 720, 540}},
        {"too narrow: cut at the sides", 700, 600, {-10, 30, 720, 540}},
        {"half: the middle of the picture", 360, 270, {-180, -135, 720, 540}},
        {"an odd pixel short: cut on the left", 719, 540, {-1, 0, 720, 540}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::place_picture(c.width, c.height), c.expected) << c.name;
    }
}

// However large the window grows, the picture stops at a cap (8 times the nominal size, and
// what the displays show at once), centred, the rest the window's background: the pixels drawn
// stay bounded.
// However large the window grows, the picture stops at 8 times the nominal size, centred, the
// rest the window's background: the pixels drawn stay bounded.
TEST(PictureLayout, TheWindowsPictureStopsAtEightTimesTheNominalSize) {
    struct Case {
        const char* name;
        int width, height;
        Rect expected;
    };
    const Case cases[] = {
        {"the cap itself", 5760, 4320, {0, 0, 5760, 4320}},
        {"below it: as fit_picture", 5000, 4000, {0, 125, 5000, 3750}},
        {"beyond it: 8 times, centred", 20000, 20000, {7120, 7840, 5760, 4320}},
        {"wide beyond it", 30000, 4320, {12120, 0, 5760, 4320}},
        {"tall beyond it", 5760, 30000, {0, 12840, 5760, 4320}},
        {"the largest window X allows", 32767, 32767, {13503, 14223, 5760, 4320}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::place_picture(c.width, c.height), c.expected) << c.name;
    }
}

TEST(PictureLayout, PointToCellAtTheEdgesClamped) {
    const Rect pillarboxed{240, 0, 1440, 1080};  // 18 px a column at 80, 36 at 40; 43.2 a row
    struct Case {
        const char* name;
        Rect picture;
        int x;
        int y;
        int columns;
        CellPosition expected;
    };
    // Rows are not a whole number of pixels high: y 43 is still row 0 since 43 / 43.2 is below 1,
    // and y 44 is row 1. Points outside clamp to the nearest edge cell, each axis on its own, and
    // an empty picture, which has no width to divide by, gives the first cell.
    const Case cases[] = {
        {"upper left pixel", pillarboxed, 240, 0, 80, {0, 0}},
        {"last pixel of column 0", pillarboxed, 257, 43, 80, {0, 0}},
        {"first pixel of column 1, row 1", pillarboxed, 258, 44, 80, {1, 1}},
        {"lower right pixel", pillarboxed, 1679, 1079, 80, {79, 24}},
        {"left of the picture", pillarboxed, 3, 500, 80, {0, 11}},
        {"right of the picture", pillarboxed, 1919, 500, 80, {79, 11}},
        {"far outside", pillarboxed, -1000, 5000, 80, {0, 24}},
        {"40 columns: column 0", pillarboxed, 275, 0, 40, {0, 0}},
        {"40 columns: column 1", pillarboxed, 276, 0, 40, {1, 0}},
        {"40 columns: lower right", pillarboxed, 1679, 1079, 40, {39, 24}},
        {"empty picture", Rect{}, 10, 10, 80, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::cell_at(c.picture, c.x, c.y, c.columns), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace nb
