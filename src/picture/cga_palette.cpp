/*
 * Converts colours between 0xRRGGBB and the two 32-bit pixel layouts, and builds the 16-colour
 * table from the same conversion. Alpha is set on the way in and dropped on the way back.
 */
#include "picture/cga_palette.hpp"

#include <bit>

namespace nb::host {

namespace {

constexpr std::uint32_t OPAQUE = 0xFF000000;

}  // namespace

std::uint32_t pixel_of(std::uint32_t rgb, PixelOrder order) {
    const std::uint32_t argb = OPAQUE | (rgb & 0xFFFFFF);
    if (order == PixelOrder::argb_word) return argb;
    // R, G, B, A as bytes: on a little-endian machine the word 0xAABBGGRR, on a big-endian
    // one 0xRRGGBBAA.
    if constexpr (std::endian::native == std::endian::little) {
        // Green and alpha stay in place while red and blue swap: brown AA5500h becomes FF0055AAh,
        // stored as the bytes AA 55 00 FF.
        return (argb & 0xFF00FF00) | ((argb >> 16) & 0xFF) | ((argb & 0xFF) << 16);
    } else {
        // A rotation by one byte moves alpha from the top to the bottom.
        return (argb << 8) | (argb >> 24);
    }
}

std::uint32_t rgb_of(std::uint32_t pixel, PixelOrder order) {
    if (order == PixelOrder::argb_word) return pixel & 0xFFFFFF;
    if constexpr (std::endian::native == std::endian::little) {
        return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
    } else {
        return pixel >> 8;
    }
}

std::array<std::uint32_t, 16> cga_pixels(PixelOrder order) {
    std::array<std::uint32_t, 16> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixel_of(CGA_RGB[i], order);
    return pixels;
}

}  // namespace nb::host
