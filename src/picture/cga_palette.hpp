// The 16 text colours as the colour adapter shows them, and the two ways the pixel picture can
// hold a pixel in 32 bits.
#pragma once

#include <array>
#include <cstdint>

#include "pc/video.hpp"

namespace nb::host {

// 0xRRGGBB of colours 0-15.
using pc::CGA_RGB;

// How a 32-bit pixel of the picture holds its colour, always opaque.
enum class PixelOrder : std::uint8_t {
    argb_word,   // the word 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888)
    rgba_bytes,  // the bytes R, G, B, A in memory, whatever the machine's byte order (canvas
                 // ImageData; SDL_PIXELFORMAT_RGBA32)
};

// Colour 0xRRGGBB as an opaque pixel in `order`.
std::uint32_t pixel_of(std::uint32_t rgb, PixelOrder order);
// 0xRRGGBB of a pixel in `order`.
std::uint32_t rgb_of(std::uint32_t pixel, PixelOrder order);

// The 16 colours as pixels in `order`.
std::array<std::uint32_t, 16> cga_pixels(PixelOrder order);

}  // namespace nb::host
