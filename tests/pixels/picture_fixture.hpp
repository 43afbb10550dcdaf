// An adapter, a mouse driver and a picture of them, and cells of the picture as text: one
// string per scan line, '#' for the foreground colour, '.' for the background, '?' for any
// other, so a failure shows where.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.hpp"
#include "picture/cga_palette.hpp"
#include "picture/pixel_font.hpp"
#include "picture/text_picture.hpp"

namespace nb::test {

using CellArt = std::vector<std::string>;

// The 16 lines of `code`'s glyph from the font, with the ninth column as given.
inline CellArt glyph_art(std::uint8_t code, bool ninth_repeats_eighth) {
    CellArt art;
    for (int line = 0; line < host::GLYPH_HEIGHT; ++line) {
        const unsigned bits = host::glyph_row(code, line);
        std::string text;
        for (int bit = 7; bit >= 0; --bit) text += (bits >> bit & 1) != 0 ? '#' : '.';
        text += ninth_repeats_eighth && (bits & 1) != 0 ? '#' : '.';
        art.push_back(text);
    }
    return art;
}

inline CellArt filled_art(char c) {
    return CellArt(static_cast<std::size_t>(host::CELL_HEIGHT), std::string(9, c));
}

class PictureTest : public ::testing::Test {
  protected:
    // The cursor stands in its off phase unless a test asks for it.
    std::vector<host::Rect> render(host::BlinkPhases phases = {true, false}) {
        return picture.render(video, mouse, phases);
    }
    int cell_width() const { return host::PICTURE_WIDTH / video.columns(); }

    // Cell (column, row) of the picture: pixel `copy` (0 or 1) of each doubled pair in 40
    // columns, colours as 0xRRGGBB.
    CellArt art(int column, int row, std::uint32_t foreground, std::uint32_t background,
                int copy = 0) const {
        const int scale = cell_width() / host::CELL_WIDTH;
        CellArt lines;
        for (int line = 0; line < host::CELL_HEIGHT; ++line) {
            std::string text;
            for (int x = 0; x < host::CELL_WIDTH; ++x) {
                const std::uint32_t rgb = picture.frame().rgb_at(
                    column * cell_width() + x * scale + copy, row * host::CELL_HEIGHT + line);
                text += rgb == foreground ? '#' : rgb == background ? '.' : '?';
            }
            lines.push_back(text);
        }
        return lines;
    }

    pc::VideoAdapter video;
    pc::MouseDriver mouse;
    host::TextPicture picture;
};

inline constexpr std::uint32_t BLACK = 0x000000;
inline constexpr std::uint32_t BLUE = 0x0000AA;
inline constexpr std::uint32_t BROWN = 0xAA5500;
inline constexpr std::uint32_t LIGHT_GREY = 0xAAAAAA;
inline constexpr std::uint32_t LIGHT_BLUE = 0x5555FF;
inline constexpr std::uint32_t YELLOW = 0xFFFF55;
inline constexpr std::uint32_t WHITE = 0xFFFFFF;

}  // namespace nb::test
