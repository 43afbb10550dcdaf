/*
 * Maps between picture pixels and output pixels in both directions, with integer arithmetic.
 * set_place tabulates the source column and row of each output pixel of the place; output_of goes
 * the other way and finds the output rectangle of a picture rectangle. draw takes its bounds from
 * output_of and its pixels through the tables, so set_place has to come first and again whenever
 * the place changes.
 */
#include "hosts/window/picture_scaler.hpp"

#include <algorithm>

#include "picture/bell_flash.hpp"

namespace nb::host {

namespace {

// Output pixel d of a `size`-pixel place shows the source pixel (of `source_size`) under its
// middle: (2d + 1) * source_size / (2 * size), rounded down.
int source_of(int d, int size, int source_size) {
    return static_cast<int>((2LL * d + 1) * source_size / (2LL * size));
}

// The first output pixel that shows `source` or a source pixel after it.
int first_output(int source, int size, int source_size) {
    // Solves source_of(d) >= source for the smallest d, which is n / (2 * source_size) rounded up.
    // With 720 shown on 1080, source 2 gives n = 3600 and output pixel 3; source_of gives 1 for
    // pixel 2 and 2 for pixel 3.
    const long long n = 2LL * source * size - source_size;
    if (n <= 0) return 0;
    return static_cast<int>((n + 2LL * source_size - 1) / (2LL * source_size));
}

}  // namespace

void PictureScaler::set_place(const Rect& place, int output_width, int output_height) {
    place_ = place;
    output_width_ = output_width;
    output_height_ = output_height;
    source_x_.assign(static_cast<std::size_t>(place.empty() ? 0 : place.width), 0);
    source_y_.assign(static_cast<std::size_t>(place.empty() ? 0 : place.height), 0);
    for (std::size_t x = 0; x < source_x_.size(); ++x) {
        source_x_[x] = source_of(static_cast<int>(x), place.width, PICTURE_WIDTH);
    }
    for (std::size_t y = 0; y < source_y_.size(); ++y) {
        source_y_[y] = source_of(static_cast<int>(y), place.height, PICTURE_HEIGHT);
    }
}

Rect PictureScaler::output_of(const Rect& r) const {
    if (place_.empty() || r.empty()) return {};
    const int x0 = first_output(r.x, place_.width, PICTURE_WIDTH);
    // The end is the first output pixel of what follows the rectangle, so neighbouring rectangles
    // meet without gap or overlap.
    const int x1 = first_output(r.x + r.width, place_.width, PICTURE_WIDTH);
    const int y0 = first_output(r.y, place_.height, PICTURE_HEIGHT);
    const int y1 = first_output(r.y + r.height, place_.height, PICTURE_HEIGHT);
    // Only what falls within the output: a place larger than the output is cut at its edges.
    const int left = std::max(place_.x + x0, 0);
    const int top = std::max(place_.y + y0, 0);
    const int right = std::min(place_.x + x1, output_width_);
    const int bottom = std::min(place_.y + y1, output_height_);
    // When shrinking, a narrow rectangle can lie under no output pixel's middle: at 720 to 360,
    // source column 0 gives x0 = x1 = 0.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

Rect PictureScaler::draw(const Frame& frame, const Rect& r, std::uint32_t* output, int pitch_pixels,
                         int invert_256, int origin_x, int origin_y) const {
    const Rect out = output_of(r);
    const std::span<const std::uint32_t> pixels = frame.pixels();
    for (int y = out.y; y < out.y + out.height; ++y) {
        // The tables count from the place's corner, not the output's. `r` must lie within the
        // picture, since output_of cuts at the output's edges only.
        const int source_row = source_y_[static_cast<std::size_t>(y - place_.y)];
        const std::uint32_t* source = pixels.data() + source_row * PICTURE_WIDTH;
        std::uint32_t* row = output + static_cast<std::ptrdiff_t>(y - origin_y) * pitch_pixels;
        if (invert_256 == 0) {
            for (int x = out.x; x < out.x + out.width; ++x) {
                row[x - origin_x] = source[source_x_[static_cast<std::size_t>(x - place_.x)]];
            }
        } else {
            for (int x = out.x; x < out.x + out.width; ++x) {
                row[x - origin_x] = inverted_pixel(
                    source[source_x_[static_cast<std::size_t>(x - place_.x)]], invert_256);
            }
        }
    }
    return out;
}

}  // namespace nb::host
