// The picture of the text screen, pixel by pixel against the font and the palette, and what
// it reports as changed.
#include <gtest/gtest.h>

#include "picture_fixture.hpp"

namespace nb {
namespace {

using host::Rect;
using test::CellArt;
using test::glyph_art;

using TextPicture = test::PictureTest;

TEST_F(TextPicture, DrawsAGlyphInItsColoursAndLeavesTheNeighboursAlone) {
    video.set_cell(3, 2, {'A', 0x1E});  // yellow on blue
    render();
    EXPECT_EQ(art(3, 2, test::YELLOW, test::BLUE), glyph_art('A', false));
    EXPECT_EQ(art(2, 2, test::LIGHT_GREY, test::BLACK), test::filled_art('.'));
    EXPECT_EQ(art(4, 2, test::LIGHT_GREY, test::BLACK), test::filled_art('.'));
    EXPECT_EQ(art(3, 1, test::LIGHT_GREY, test::BLACK), test::filled_art('.'));
}

TEST_F(TextPicture, NinthColumnRepeatsTheEighthForC0hToDFhOnly) {
    struct Case {
        std::uint8_t code;
        bool repeats;
    };
    // Each of these has pixels in its eighth column.
    const Case cases[] = {
        {0xC4, true},  {0xCD, true},  {0xC0, true}, {0xDB, true},  {0xDF, true},
        {0xB0, false}, {0xB2, false}, {'M', false}, {0x08, false}, {0xDE, true},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        video.set_cell(i, 0, {cases[i].code, 0x1E});
    }
    render();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const CellArt expected = glyph_art(cases[i].code, cases[i].repeats);
        ASSERT_NE(std::count_if(expected.begin(), expected.end(),
                                [](const std::string& line) { return line[7] == '#'; }),
                  0)
            << "code " << std::hex << int{cases[i].code};
        EXPECT_EQ(art(i, 0, test::YELLOW, test::BLUE), expected)
            << "code " << std::hex << int{cases[i].code};
    }
}

TEST_F(TextPicture, FortyColumnsDoubleEveryPixelAcross) {
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_cell(39, 24, {0xC9, 0x1E});  // a frame corner in the last cell
    video.set_cell(0, 0, {'W', 0x1E});
    render();
    for (int copy = 0; copy < 2; ++copy) {
        EXPECT_EQ(art(39, 24, test::YELLOW, test::BLUE, copy), glyph_art(0xC9, true));
        EXPECT_EQ(art(0, 0, test::YELLOW, test::BLUE, copy), glyph_art('W', false));
    }
}

TEST_F(TextPicture, AttributeTopBitBlinksOrBrightensTheBackground) {
    struct Case {
        const char* name;
        bool blink;
        bool characters_on;
        std::uint32_t background;
        bool glyph_shows;
    };
    const Case cases[] = {
        {"blink, on phase", true, true, test::BLUE, true},
        {"blink, off phase", true, false, test::BLUE, false},
        {"bright background, on phase", false, true, test::LIGHT_BLUE, true},
        {"bright background, off phase", false, false, test::LIGHT_BLUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video.set_blink(c.blink);
        video.set_cell(0, 0, {'A', 0x9E});
        video.set_cell(1, 0, {'A', 0x1E});  // no top bit: never blinks
        render({c.characters_on, false});
        EXPECT_EQ(art(0, 0, test::YELLOW, c.background),
                  c.glyph_shows ? glyph_art('A', false) : test::filled_art('.'));
        EXPECT_EQ(art(1, 0, test::YELLOW, test::BLUE), glyph_art('A', false));
    }
}

TEST_F(TextPicture, CursorTakesItsShapeAndTheCellsForeground) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint8_t start;
        std::uint8_t end;
        bool cursor_on;
        int first;  // picture scan lines; first > last: no cursor
        int last;
    };
    const Case cases[] = {
        {"colour underline 6-7", pc::MODE_80X25_COLOUR, 6, 7, true, 12, 15},
        {"colour block 0-7", pc::MODE_80X25_COLOUR, 0, 7, true, 0, 15},
        {"colour single line 3", pc::MODE_40X25_COLOUR, 3, 3, true, 6, 7},
        {"end below the cell", pc::MODE_80X25_COLOUR, 4, 15, true, 8, 15},
        {"off phase", pc::MODE_80X25_COLOUR, 0, 7, false, 1, 0},
        {"hidden (start 20h)", pc::MODE_80X25_COLOUR, 0x20, 0x20, true, 1, 0},
        {"start after end", pc::MODE_80X25_COLOUR, 7, 2, true, 1, 0},
        {"mono underline 11-12", pc::MODE_80X25_MONO, 11, 12, true, 12, 13},
        {"mono block 0-13", pc::MODE_80X25_MONO, 0, 13, true, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video.set_mode(c.mode);
        video.set_cell(5, 3, {' ', 0x0F});  // white on black; the cursor draws in white
        video.set_cursor(5, 3);
        video.set_cursor_shape(c.start, c.end);
        render({true, c.cursor_on});
        CellArt expected = test::filled_art('.');
        for (int line = c.first; line <= c.last; ++line) {
            expected[static_cast<std::size_t>(line)] = std::string(9, '#');
        }
        EXPECT_EQ(art(5, 3, test::WHITE, test::BLACK), expected);
    }
}

TEST_F(TextPicture, PointerCellShowsTheDriversMaskedAttribute) {
    // (word AND 77FFh) XOR 7700h: bits 3 and 7 of the attribute go, both colours invert.
    struct Case {
        std::uint8_t attr;
        std::uint32_t foreground;
        std::uint32_t background;
    };
    const Case cases[] = {
        {0x1E, test::BLUE, test::BROWN},        // yellow on blue -> 61h
        {0x9E, test::BLUE, test::BROWN},        // the blink bit goes as well
        {0x7F, test::BLACK, test::BLACK},       // white on light grey -> 00h, a black cell
        {0x07, test::BLACK, test::LIGHT_GREY},  // light grey on black -> 70h
    };
    video.set_mode(pc::MODE_40X25_COLOUR);
    video.set_blink(false);
    mouse.reset(40);
    mouse.show();
    mouse.move_to_cell(39, 24, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.attr});
        video.set_cell(39, 24, {'A', c.attr});
        render();
        const CellArt expected =
            c.foreground == c.background ? test::filled_art('#') : glyph_art('A', false);
        EXPECT_EQ(art(39, 24, c.foreground, c.background), expected);
    }
    EXPECT_EQ(video.cell(39, 24).attr, 0x07);  // the screen itself is left as it is

    mouse.hide();
    render();
    EXPECT_EQ(art(39, 24, test::LIGHT_GREY, test::BLACK), glyph_art('A', false));
}

TEST_F(TextPicture, PointerMovesCellByCell) {
    mouse.reset(80);
    mouse.show();
    mouse.move_to_cell(10, 4, 80);
    render();
    mouse.set_position(10 * 8 + 7, 4 * 8 + 7, 80);  // within the same cell
    EXPECT_TRUE(render().empty());
    mouse.move_to_cell(11, 4, 80);
    EXPECT_EQ(render(), (std::vector<Rect>{{10 * 9, 4 * 16, 18, 16}}));
    EXPECT_EQ(art(10, 4, test::LIGHT_GREY, test::BLACK), test::filled_art('.'));
    EXPECT_EQ(art(11, 4, test::LIGHT_GREY, test::BLACK), test::filled_art('#'));
}

TEST_F(TextPicture, FirstFrameIsWholeThenOnlyWhatChanged) {
    EXPECT_EQ(render(), (std::vector<Rect>{{0, 0, 720, 400}}));
    EXPECT_TRUE(render().empty());

    video.set_cell(7, 3, {'x', 0x07});
    EXPECT_EQ(render(), (std::vector<Rect>{{63, 48, 9, 16}}));

    // The same attribute and character written again changes nothing.
    video.set_cell(7, 3, {'x', 0x07});
    EXPECT_TRUE(render().empty());

    // Changed cells of a row make one span; rows with the same span make one rectangle.
    for (int row = 10; row <= 12; ++row) {
        video.set_cell(2, row, {'a', 0x07});
        video.set_cell(5, row, {'b', 0x07});
    }
    video.set_cell(2, 13, {'c', 0x07});
    EXPECT_EQ(render(), (std::vector<Rect>{{18, 160, 36, 48}, {18, 208, 9, 16}}));
}

TEST_F(TextPicture, LooksOnlyAtTheRowsTheAdapterMarks) {
    render();
    // Screen memory written behind the adapter's back (the adapter itself is not const): its
    // row is not marked, so the picture does not show it until something marks the row.
    const_cast<std::uint8_t&>(video.memory()[(6 * 80 + 2) * 2]) = 0xDB;
    video.set_cell(0, 9, {'x', 0x07});
    EXPECT_EQ(render(), (std::vector<Rect>{{0, 9 * 16, 9, 16}}));
    EXPECT_EQ(art(2, 6, test::LIGHT_GREY, test::BLACK), test::filled_art('.'));
    video.set_cell(70, 6, {' ', 0x07});
    render();
    EXPECT_EQ(art(2, 6, test::LIGHT_GREY, test::BLACK), test::filled_art('#'));
}

TEST_F(TextPicture, BlinkPhasesRedrawOnlyTheCellsTheyChange) {
    video.set_cursor(1, 1);
    video.set_cell(4, 2, {'A', 0x8E});  // blinking
    render({true, true});
    EXPECT_EQ(render({true, false}), (std::vector<Rect>{{9, 16, 9, 16}}));    // the cursor
    EXPECT_EQ(render({false, false}), (std::vector<Rect>{{36, 32, 9, 16}}));  // the character

    video.set_blink(false);  // bright backgrounds: the top bit no longer blinks
    render({false, false});
    EXPECT_EQ(render({true, false}), std::vector<Rect>{});
}

TEST_F(TextPicture, ModeChangeRedrawsEverything) {
    render();
    video.set_mode(pc::MODE_40X25_COLOUR);
    EXPECT_EQ(render(), (std::vector<Rect>{{0, 0, 720, 400}}));
    picture.invalidate();
    EXPECT_EQ(render(), (std::vector<Rect>{{0, 0, 720, 400}}));
}

TEST_F(TextPicture, RowsTheAdapterLacksStayBlack) {
    video.set_rows(24);
    render();
    video.set_cell(0, 24, {0xDB, 0x0F});  // outside the adapter's rows: not stored
    EXPECT_TRUE(render().empty());
    EXPECT_EQ(art(0, 24, test::WHITE, test::BLACK), test::filled_art('.'));
}

TEST_F(TextPicture, MonochromeAttributes) {
    struct Case {
        std::uint8_t attr;
        std::uint32_t foreground;
        std::uint32_t background;
        bool underline;
        bool glyph_shows;
    };
    const Case cases[] = {
        {0x07, test::LIGHT_GREY, test::BLACK, false, true},  // normal
        {0x0F, test::WHITE, test::BLACK, false, true},       // intense
        {0x01, test::LIGHT_GREY, test::BLACK, true, true},   // underline
        {0x09, test::WHITE, test::BLACK, true, true},        // intense underline
        {0x70, test::BLACK, test::LIGHT_GREY, false, true},  // reverse
        {0x00, test::BLACK, test::BLACK, false, false},      // nothing shows
        {0x1E, test::WHITE, test::BLACK, false, true},       // no colours: yellow is intense
    };
    video.set_mode(pc::MODE_80X25_MONO);
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.attr});
        video.set_cell(0, 0, {'g', c.attr});
        render();
        CellArt expected = c.glyph_shows ? glyph_art('g', false) : test::filled_art('.');
        if (c.underline) expected[14] = std::string(9, '#');
        if (c.foreground == c.background) expected = test::filled_art('#');
        EXPECT_EQ(art(0, 0, c.foreground, c.background), expected);
    }
}

}  // namespace
}  // namespace nb
