#include "picture/bell_flash.hpp"

#include <cmath>
#include <initializer_list>

namespace nb::host {

int flash_invert_256(std::uint64_t elapsed_us) {
    if (elapsed_us >= FLASH_US) return 0;
    const double x = static_cast<double>(elapsed_us) / static_cast<double>(FLASH_US);
    const auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // The curve's parameter where its x is the time's share, by halving: x grows with it.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 30; ++i) {
        const double middle = (low + high) / 2;
        (bezier(middle, 0.25, 0.25) < x ? low : high) = middle;
    }
    const double progress = bezier((low + high) / 2, 0.1, 1.0);
    return static_cast<int>(std::lround(256 * (1 - progress)));
}

std::uint32_t inverted_pixel(std::uint32_t pixel, int invert_256) {
    // Each colour c becomes c + (255 - 2c) * invert_256 / 256.
    std::uint32_t result = pixel & 0xFF000000U;
    for (const int shift : {16, 8, 0}) {
        const int c = static_cast<int>(pixel >> shift & 0xFF);
        result |= static_cast<std::uint32_t>(c + (255 - 2 * c) * invert_256 / 256) << shift;
    }
    return result;
}

}  // namespace nb::host
