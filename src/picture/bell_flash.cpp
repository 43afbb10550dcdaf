#include "picture/bell_flash.hpp"

#include <cmath>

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

}  // namespace nb::host
