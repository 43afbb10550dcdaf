// The window's pixels: the picture scaled into the window's surface, read back and compared
// with what the font and the palette give, sampled at the middle of each picture pixel.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/window/game_window.hpp"
#include "picture/pixel_font.hpp"
#include "pixels/picture_fixture.hpp"
#include "window/sdl_fixture.hpp"

namespace nb::test {
namespace {

using host::Rect;

class WindowPicture : public SdlTest {
  protected:
    void open(int width, int height) {
        window.emplace(*sdl);
        std::string error;
        ASSERT_TRUE(window->open(false, error, width, height)) << error;
    }
    void TearDown() override { window.reset(); }

    void show() { window->show(picture.frame(), picture.render(video, mouse, {true, false})); }

    // The window's pixel at the middle of picture pixel (x, y).
    std::uint32_t at_picture(int x, int y) const {
        const Rect& p = window->picture_place();
        const int wx = p.x + (2 * x + 1) * p.width / (2 * host::PICTURE_WIDTH);
        const int wy = p.y + (2 * y + 1) * p.height / (2 * host::PICTURE_HEIGHT);
        return rgb_at(window->surface(), wx, wy);
    }

    // Cell (column, row) as shown in the window, copy 0 or 1 of each doubled pixel in 40
    // columns: '#' foreground, '.' background, '?' anything else.
    CellArt art(int column, int row, std::uint32_t foreground, std::uint32_t background,
                int copy = 0) const {
        const int scale = 80 / video.columns();
        CellArt lines;
        for (int line = 0; line < host::CELL_HEIGHT; ++line) {
            std::string text;
            for (int x = 0; x < host::CELL_WIDTH; ++x) {
                const std::uint32_t rgb = at_picture((column * host::CELL_WIDTH + x) * scale + copy,
                                                     row * host::CELL_HEIGHT + line);
                text += rgb == foreground ? '#' : rgb == background ? '.' : '?';
            }
            lines.push_back(text);
        }
        return lines;
    }

    pc::VideoAdapter video;
    pc::MouseDriver mouse;
    host::TextPicture picture{host::PixelOrder::argb_word};
    std::optional<host::GameWindow> window;
};

TEST_F(WindowPicture, GlyphInItsColoursAtTheNominalSize) {
    open(720, 540);
    EXPECT_EQ(window->picture_place(), (Rect{0, 0, 720, 540}));
    video.set_mode(pc::MODE_80X25_COLOUR);
    video.set_cell(3, 2, {'A', 0x1E});
    show();
    EXPECT_EQ(art(3, 2, YELLOW, BLUE), glyph_art('A', false));
    EXPECT_EQ(art(4, 2, LIGHT_GREY, BLACK), filled_art('.'));
}

TEST_F(WindowPicture, FortyColumnsDoubleEveryPixelAcross) {
    open(1440, 1080);
    EXPECT_EQ(window->picture_place(), (Rect{0, 0, 1440, 1080}));
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_cell(0, 0, {'W', 0x1E});
    video.set_cell(39, 24, {0xC9, 0x1E});
    show();
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(art(0, 0, YELLOW, BLUE, copy), glyph_art('W', false));
        EXPECT_EQ(art(39, 24, YELLOW, BLUE, copy), glyph_art(0xC9, true));
    }
}

TEST_F(WindowPicture, PointerCellShowsInverted) {
    open(720, 540);
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_blink(false);
    video.set_cell(10, 5, {'A', 0x1E});
    mouse.reset(40);
    mouse.show();
    mouse.move_to_cell(10, 5, 40);
    show();
    EXPECT_EQ(art(10, 5, BLUE, BROWN), glyph_art('A', false));
    mouse.move_to_cell(11, 5, 40);
    show();
    EXPECT_EQ(art(10, 5, YELLOW, BLUE), glyph_art('A', false));
    EXPECT_EQ(art(11, 5, BLACK, LIGHT_GREY), filled_art('.'));
}

TEST_F(WindowPicture, ResizeLetterboxesOnBlackAndMapsThePointerAgain) {
    open(720, 540);
    video.set_mode(pc::MODE_40X25_COLOUR);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 40; ++column) video.set_cell(column, row, {' ', 0x70});
    }
    show();
    // No whole multiple of 720 x 540 fills most of 1000 x 640: the largest 4:3, 853 x 640,
    // centred, with black bars on either side.
    sdl->SetWindowSize(window->sdl_window(), 1000, 640);
    window->resized();
    show();
    const Rect place{73, 0, 853, 640};
    ASSERT_EQ(window->picture_place(), place);
    const SDL_Surface* s = window->surface();
    ASSERT_EQ(s->w, 1000);
    for (int y = 0; y < 640; y += 7) {
        for (const int x : {0, 72, 926, 999}) {
            ASSERT_EQ(rgb_at(s, x, y), BLACK) << x << "," << y;
        }
        for (const int x : {73, 500, 925}) {
            ASSERT_EQ(rgb_at(s, x, y), LIGHT_GREY) << x << "," << y;
        }
    }
    // A cell is 21.325 x 25.6 window pixels now.
    EXPECT_EQ(window->cell_at(73, 0, 40), (host::CellPosition{0, 0}));
    EXPECT_EQ(window->cell_at(73 + 21 * 7 + 10, 25 * 3 + 20, 40), (host::CellPosition{7, 3}));
    EXPECT_EQ(window->cell_at(925, 639, 40), (host::CellPosition{39, 24}));
}

TEST_F(WindowPicture, NoWindowSizeLosesARowOfAGlyph) {
    // Below 720 x 540 the picture would show fewer than its 400 rows: a "4" would read as "1".
    open(720, 540);
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_cell(15, 10, {'4', 0x1E});
    video.set_cell(19, 12, {'8', 0x1E});
    // The window refuses a smaller size ...
    sdl->SetWindowSize(window->sdl_window(), 360, 270);
    int width = 0;
    int height = 0;
    sdl->GetWindowSize(window->sdl_window(), &width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 540);
    // ... and where a window manager makes it smaller all the same, the picture keeps its least
    // size, centred, its edges cut off.
    const struct {
        int width;
        int height;
        Rect place;
    } cases[] = {
        {360, 270, {-180, -135, 720, 540}},
        {719, 539, {-1, -1, 720, 540}},
        {800, 400, {40, -70, 720, 540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        sdl->SetWindowMinimumSize(window->sdl_window(), 1, 1);
        sdl->SetWindowSize(window->sdl_window(), c.width, c.height);
        window->resized();
        show();
        ASSERT_EQ(window->surface()->w, c.width);
        EXPECT_EQ(window->picture_place(), c.place);
        EXPECT_EQ(art(15, 10, YELLOW, BLUE), glyph_art('4', false));
        EXPECT_EQ(art(19, 12, YELLOW, BLUE), glyph_art('8', false));
    }
}

TEST_F(WindowPicture, TheBellsFlashInvertsThePictureOnly) {
    // 1000 x 640: black bars beside the picture, which stay black.
    open(1000, 640);
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_cell(3, 2, {'A', 0x1E});
    const auto frame = picture.render(video, mouse, {true, false});
    const struct {
        int invert_256;
        std::uint32_t background;  // of the blank screen: black
        std::uint32_t bar;
    } cases[] = {
        {256, WHITE, BLACK},
        {128, 0x7F7F7F, BLACK},
        {0, BLACK, BLACK},  // back to itself, nothing having changed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invert_256);
        window->show(picture.frame(), frame, c.invert_256);
        EXPECT_EQ(rgb_at(window->surface(), 0, 300), c.bar);
        EXPECT_EQ(at_picture(0, 0), c.background);
    }
    window->show(picture.frame(), {}, 256);
    EXPECT_EQ(art(3, 2, YELLOW ^ 0xFFFFFFu, BLUE ^ 0xFFFFFFu), glyph_art('A', false));
    window->show(picture.frame(), {}, 0);
    EXPECT_EQ(art(3, 2, YELLOW, BLUE), glyph_art('A', false));
}

TEST_F(WindowPicture, TheDefaultSizeIsTheLargestPictureTheWorkAreaHolds) {
    window.emplace(*sdl);
    std::string error;
    ASSERT_TRUE(window->open(false, error)) << error;
    SDL_Rect area{};
    ASSERT_EQ(sdl->GetDisplayUsableBounds(0, &area), 0);
    const Rect fit = host::place_picture(area.w, area.h);
    int width = 0;
    int height = 0;
    sdl->GetWindowSize(window->sdl_window(), &width, &height);
    EXPECT_EQ(width, fit.width);
    EXPECT_EQ(height, fit.height);
    EXPECT_EQ(window->picture_place(), (Rect{0, 0, fit.width, fit.height}));
}

TEST_F(WindowPicture, OnlyTheChangedCellsAreDrawnAndTheyMatchAWholeDrawing) {
    // An uneven scale, so a cell's edges fall between window pixels.
    open(1000, 700);
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_cell(5, 5, {'8', 0x1E});
    show();
    // Marks on the surface away from the cell: a whole redraw would paint over them.
    SDL_Surface* s = window->surface();
    const SDL_Rect mark{0, 0, 50, 50};
    sdl->FillRect(s, &mark, 0x00FF00FF);
    video.set_cell(5, 5, {'3', 0x1E});
    video.set_cell(6, 5, {'1', 0x4E});
    show();
    EXPECT_EQ(rgb_at(s, 10, 10), 0xFF00FFu);
    EXPECT_EQ(art(5, 5, YELLOW, BLUE), glyph_art('3', false));

    std::vector<std::uint32_t> partial;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) partial.push_back(rgb_at(s, x, y));
    }
    window->invalidate();
    window->show(picture.frame(), {});
    std::size_t differing = 0;
    std::size_t i = 0;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x, ++i) {
            const bool marked = x < 50 && y < 50;
            if (!marked && partial[i] != rgb_at(window->surface(), x, y)) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u) << "pixels where drawing the changes differs from a whole drawing";
}

}  // namespace
}  // namespace nb::test
