// The bell's flash in a window, as the page shows it (web/index.html): the picture inverted,
// back to itself over FLASH_US along CSS's "ease" timing curve, cubic-bezier(0.25, 0.1, 0.25, 1).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace nb::host {

inline constexpr std::uint64_t FLASH_US = 150'000;

// How much of the picture is inverted (0 to 256) `elapsed_us` into the flash; 0 from FLASH_US on.
int flash_invert_256(std::uint64_t elapsed_us);

// A 32-bit pixel (8 bits a colour in its low 24 bits, the top byte kept) with `invert_256` (0 to
// 256) of each colour inverted, as a browser's invert() filter does: 256, the complement; 0, the
// pixel as it is. Inline: a window calls it for every pixel of a flash's frames.
inline std::uint32_t inverted_pixel(std::uint32_t pixel, int invert_256) {
    // Each colour c becomes c + (255 - 2c) * invert_256 / 256.
    std::uint32_t result = pixel & 0xFF000000U;
    for (const int shift : {16, 8, 0}) {
        const int c = static_cast<int>(pixel >> shift & 0xFF);
        result |= static_cast<std::uint32_t>(c + (255 - 2 * c) * invert_256 / 256) << shift;
    }
    return result;
}

}  // namespace nb::host
