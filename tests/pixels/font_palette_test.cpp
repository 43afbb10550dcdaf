// The screen font as the build converted it, the colours and the two pixel orders.
#include <gtest/gtest.h>

#include <cstring>

#include "picture/blink_timing.hpp"
#include "picture/cga_palette.hpp"
#include "picture/pixel_font.hpp"

namespace nb {
namespace {

TEST(PixelFont, EveryCodeHasAGlyphButTheBlankOnes) {
    for (int code = 0; code < host::GLYPH_COUNT; ++code) {
        const bool blank_code = code == 0x00 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(host::glyph_blank(static_cast<std::uint8_t>(code)), blank_code)
            << "code " << std::hex << code;
    }
}

// Glyphs whose rows are known exactly: a font read from the wrong place or in the wrong order
// fails here.
TEST(PixelFont, GlyphsStandWhereCodePage437HasThem) {
    for (int line = 0; line < host::GLYPH_HEIGHT; ++line) {
        EXPECT_EQ(host::glyph_row(0xDB, line), 0xFF) << "full block, line " << line;
        EXPECT_EQ(host::glyph_row(0xDD, line), 0xF0) << "left half block, line " << line;
        EXPECT_EQ(host::glyph_row(0xB3, line), 0x18) << "vertical line, line " << line;
        EXPECT_EQ(host::glyph_row(0xDC, line), line < 7 ? 0x00 : 0xFF) << "lower half, " << line;
    }
    EXPECT_EQ(host::glyph_row(0xDB, -1), 0);
    EXPECT_EQ(host::glyph_row(0xDB, 16), 0);
}

TEST(CgaPalette, PixelOrders) {
    const std::uint32_t light_red = 0xFF5555;
    EXPECT_EQ(host::pixel_of(light_red, host::PixelOrder::argb_word), 0xFFFF5555U);

    const std::uint32_t pixel = host::pixel_of(light_red, host::PixelOrder::rgba_bytes);
    unsigned char bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);
    EXPECT_EQ(bytes[0], 0xFF);  // R
    EXPECT_EQ(bytes[1], 0x55);  // G
    EXPECT_EQ(bytes[2], 0x55);  // B
    EXPECT_EQ(bytes[3], 0xFF);  // A: opaque

    for (const auto order : {host::PixelOrder::argb_word, host::PixelOrder::rgba_bytes}) {
        const auto pixels = host::cga_pixels(order);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(host::rgb_of(pixels[i], order), host::CGA_RGB[i]) << "colour " << i;
        }
    }
}

TEST(BlinkTiming, PhasesAndTheirChanges) {
    // 70 frames a second: the cursor changes every 8 frames, characters every 16.
    struct Case {
        std::uint64_t time_us;
        bool characters_on;
        bool cursor_on;
        std::uint64_t next_change_us;
    };
    const Case cases[] = {
        {0, true, true, 114'286},  // 8 frames = 114 285.7 µs
        {114'285, true, true, 114'286},
        {114'286, true, false, 228'572},
        {228'572, false, true, 342'858},
        {342'858, false, false, 457'143},
        {457'143, true, true, 571'429},
        {1'000'000, true, true, 1'028'572},  // frame 70: back on at 16 x 4 = 64, next at 72
        {3'600'000'000, true, true, 3'600'114'286},
    };
    for (const Case& c : cases) {
        const host::BlinkPhases phases = host::blink_phases_at(c.time_us);
        EXPECT_EQ(phases.characters_on, c.characters_on) << c.time_us;
        EXPECT_EQ(phases.cursor_on, c.cursor_on) << c.time_us;
        EXPECT_EQ(host::next_blink_change_us(c.time_us), c.next_change_us) << c.time_us;
    }
}

TEST(BlinkTiming, AScreenBlinksOnlyWithACursorOrABlinkingCell) {
    struct Case {
        const char* what;
        std::uint8_t cursor_start;  // bit 5 hides the cursor
        std::uint8_t cursor_end;
        std::uint8_t attr;  // of one cell
        bool blink;         // the top bit means blink
        bool blinks;
    };
    const Case cases[] = {
        {"the mode's cursor", 6, 7, 0x07, true, true},
        {"hidden cursor, plain cells", 0x26, 7, 0x07, true, false},
        {"cursor start after its end", 7, 6, 0x07, true, false},
        {"hidden cursor, a blinking cell", 0x26, 7, 0x8E, true, true},
        {"hidden cursor, the top bit a bright background", 0x26, 7, 0x8E, false, false},
    };
    for (const Case& c : cases) {
        pc::VideoAdapter video;
        video.set_mode(pc::MODE_40X25_COLOUR);
        video.set_cursor_shape(c.cursor_start, c.cursor_end);
        video.set_blink(c.blink);
        video.set_cell(39, 24, {'A', c.attr});
        EXPECT_EQ(host::screen_blinks(video), c.blinks) << c.what;
    }
}

}  // namespace
}  // namespace nb
