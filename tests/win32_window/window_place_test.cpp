/*
 * Checks the arithmetic that fits a fixed-size picture into a window's client area, with no window
 * needed. A PicturePlace is first given the client size; the placed rectangle, the client pixels
 * of a changed picture rectangle and the text cell under a point are then read from it. The redraw
 * test compares its answers with a pixel-by-pixel count made through source_of, while the other
 * tests use tables of worked sizes and points.
 */
#include "hosts/win32_window_parts/window_place.hpp"

#include <gtest/gtest.h>

namespace nb::host {
namespace {

// The picture pixel a client pixel shows when the whole picture is stretched onto `place`, by
// the middle of the client pixel (what a nearest-neighbour stretch does up to rounding).
int source_of(int client, int place_start, int place_size, int picture_size) {
    // Doubling both sides keeps the half-pixel middle in whole numbers: 3 pixels into a 1440-wide
    // place of a 720-wide picture gives 7 * 720 / 2880 = 1. Callers pass no client pixel before
    // place_start, so the division rounds down.
    return static_cast<int>((2LL * (client - place_start) + 1) * picture_size / (2LL * place_size));
}

TEST(Win32WindowPlace, ThePictureInTheClientArea) {
    struct PlaceCase {
        const char* name;
        int width;
        int height;
        Rect expected;
    };
    // Spare room is split evenly, and a negative start means cut off: (1366 - 1024) / 2 = 171, but
    // (640 - 720) / 2 = -40.
    const PlaceCase cases[] = {
        {"the least size", 720, 540, {0, 0, 720, 540}},
        {"a little larger: the nominal size, centred", 800, 600, {40, 30, 720, 540}},
        {"a wide monitor: twice the nominal size", 1920, 1080, {240, 0, 1440, 1080}},
        {"between multiples: the largest 4:3", 1366, 768, {171, 0, 1024, 768}},
        {"below the least size: cut off, centred", 640, 480, {-40, -30, 720, 540}},
        {"minimised", 0, 0, {}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePlace place;
        place.set_client(c.width, c.height);
        EXPECT_EQ(place.place(), c.expected);
    }
}

// Every client pixel that shows a pixel of a changed rectangle is among those redrawn, whatever
// the scale; the redrawn ones reach at most two pixels beyond their exact share.
TEST(Win32WindowPlace, AChangedRectangleCoversEveryClientPixelThatShowsIt) {
    // These cover scales of one, two and a fraction between, an offset place, and one that
    // overhangs the client area.
    const Size clients[] = {{720, 540}, {1024, 768}, {1366, 768}, {1920, 1080}, {640, 480}};
    // A cell of 40 columns, one of 80, a band of rows, and the corner cells.
    const Rect changes[] = {{5 * 18, 3 * 16, 18, 16},
                            {7 * 9, 24 * 16, 9, 16},
                            {0, 16, 720, 48},
                            {0, 0, 18, 16},
                            {702, 384, 18, 16}};
    for (const Size& client : clients) {
        PicturePlace place;
        place.set_client(client.width, client.height);
        const Rect& p = place.place();
        for (const Rect& r : changes) {
            SCOPED_TRACE(::testing::Message()
                         << client.width << "x" << client.height << " rect " << r.x << "," << r.y);
            const Rect out = place.client_pixels_of(r);
            int first_x = -1;
            int last_x = -1;
            // Only pixels inside both the client area and the place are tried; at 640 x 480 the
            // place starts at -40.
            for (int x = std::max(0, p.x); x < std::min(client.width, p.x + p.width); ++x) {
                const int s = source_of(x, p.x, p.width, PICTURE_WIDTH);
                if (s < r.x || s >= r.x + r.width) continue;
                if (first_x < 0) first_x = x;
                last_x = x;
            }
            int first_y = -1;
            int last_y = -1;
            // Rows are stretched even at the least size, 400 picture rows over 540 pixels, so
            // picture row 16 first shows 22 pixels down.
            for (int y = std::max(0, p.y); y < std::min(client.height, p.y + p.height); ++y) {
                const int s = source_of(y, p.y, p.height, PICTURE_HEIGHT);
                if (s < r.y || s >= r.y + r.height) continue;
                if (first_y < 0) first_y = y;
                last_y = y;
            }
            // Being cut off along one axis is enough: at 640 x 480 the first cell's columns fall
            // at -40 to -23, so nothing needs redrawing.
            if (first_x < 0 || first_y < 0) {
                EXPECT_TRUE(out.empty()) << "cut off";
                continue;
            }
            ASSERT_FALSE(out.empty());
            EXPECT_GE(out.x, 0);
            EXPECT_GE(out.y, 0);
            EXPECT_LE(out.x + out.width, client.width);
            EXPECT_LE(out.y + out.height, client.height);
            EXPECT_LE(out.x, first_x);
            // last_x is inclusive and the rectangle's end exclusive, hence the 1.
            EXPECT_GE(out.x + out.width, last_x + 1);
            EXPECT_LE(out.y, first_y);
            EXPECT_GE(out.y + out.height, last_y + 1);
            // The 4 is both sides' allowance together: an 18-pixel cell at twice the size shows on
            // 36 pixels, so at most 40 may be redrawn.
            EXPECT_LE(out.width, last_x - first_x + 1 + 4);
            EXPECT_LE(out.height, last_y - first_y + 1 + 4);
        }
    }
}

TEST(Win32WindowPlace, TheCellUnderAClientPoint) {
    PicturePlace place;
    place.set_client(800, 600);  // the picture at (40, 30), 720 x 540
    struct PointCase {
        const char* name;
        int x;
        int y;
        int columns;
        CellPosition expected;
    };
    // Points outside are clamped on each axis separately: (5, 300) takes column 0 but keeps its
    // own row, 270 * 400 / 540 = 200, and 200 / 16 gives 12.
    const PointCase cases[] = {
        {"the first cell", 40, 30, 40, {0, 0}},
        {"the last pixel of the first cell", 40 + 17, 30 + 21, 40, {0, 0}},
        {"the next cell across", 40 + 18, 30, 40, {1, 0}},
        {"the next row", 40, 30 + 22, 40, {0, 1}},
        {"the last cell", 40 + 719, 30 + 539, 40, {39, 24}},
        {"in 80 columns", 40 + 9, 30, 80, {1, 0}},
        {"in the black to the left: the edge's cell", 5, 300, 40, {0, 12}},
        {"below the picture: the bottom row", 400, 599, 40, {20, 24}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place.cell_at(c.x, c.y, c.columns), c.expected);
        // cell_at names a cell even for a point in the black, so only over_picture tells the two
        // apart.
        EXPECT_EQ(place.over_picture(c.x, c.y), c.x >= 40 && c.x < 760 && c.y >= 30 && c.y < 570);
    }
}

TEST(Win32WindowPlace, ANewWindowsSize) {
    struct SizeCase {
        const char* name;
        int work_width;
        int work_height;
        int frame_width;
        int frame_height;
        Size expected;
    };
    // The frame comes off the work area first: 1040 - 39 leaves 1001 rows, and 1001 * 4 / 3 rounds
    // down to 1334 columns.
    const SizeCase cases[] = {
        {"a full HD desktop with a taskbar", 1920, 1040, 16, 39, {1334, 1001}},
        {"room for twice the nominal size", 1600, 1200, 16, 39, {1440, 1080}},
        {"a small desktop: the least size", 800, 600, 16, 39, {720, 540}},
        {"smaller than the least size: still the least size", 640, 480, 16, 39, {720, 540}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(default_client_size(c.work_width, c.work_height, c.frame_width, c.frame_height),
                  c.expected);
    }
}

}  // namespace
}  // namespace nb::host
