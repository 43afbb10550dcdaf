#include "picture/picture_layout.hpp"

#include <algorithm>

namespace nb::host {

Rect fit_picture(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // The largest 4:3 rectangle within the output: as wide as it is, or as tall.
    int fit_width = width;
    int fit_height = width * 3 / 4;
    if (width * 3 > height * 4) {
        fit_height = height;
        fit_width = height * 4 / 3;
    }
    // A whole multiple keeps every pixel the same size; it is taken when it fills at least
    // WHOLE_MULTIPLE_SHARE of that width, so a picture is never much smaller than the space.
    const int multiple = std::min(width / NOMINAL_WIDTH, height / NOMINAL_HEIGHT);
    if (multiple > 0 && multiple * NOMINAL_WIDTH * WHOLE_MULTIPLE_SHARE_DENOMINATOR >=
                            fit_width * WHOLE_MULTIPLE_SHARE_NUMERATOR) {
        fit_width = multiple * NOMINAL_WIDTH;
        fit_height = multiple * NOMINAL_HEIGHT;
    }
    return {(width - fit_width) / 2, (height - fit_height) / 2, fit_width, fit_height};
}

Rect place_picture(int width, int height) {
    // The offset rounded down, as fit_picture centres: an odd pixel short is cut on the left.
    const auto centred = [](int space, int size) {
        const int offset = space - size;
        return offset >= 0 ? offset / 2 : -((-offset + 1) / 2);
    };
    const Rect fit = fit_picture(std::min(width, MOST_WIDTH), std::min(height, MOST_HEIGHT));
    if (fit.width >= LEAST_WIDTH && fit.height >= LEAST_HEIGHT) {
        return {centred(width, fit.width), centred(height, fit.height), fit.width, fit.height};
    }
    return {centred(width, LEAST_WIDTH), centred(height, LEAST_HEIGHT), LEAST_WIDTH, LEAST_HEIGHT};
}

CellPosition cell_at(const Rect& picture, int x, int y, int columns) {
    if (picture.empty() || columns <= 0) return {};
    // Whole numbers: the cell whose span of output pixels holds the point.
    const auto along = [](int offset, int length, int cells) {
        const long long cell = static_cast<long long>(offset) * cells / length;
        return static_cast<int>(std::clamp<long long>(offset < 0 ? 0 : cell, 0, cells - 1));
    };
    return {along(x - picture.x, picture.width, columns),
            along(y - picture.y, picture.height, PICTURE_ROWS)};
}

}  // namespace nb::host
