/*
 * Keeps the client size and the picture's place in step, and answers every rectangle and point
 * query from that pair, so set_client() has to run first and again after each resize.
 */
#include "hosts/win32_window_parts/window_place.hpp"

#include <algorithm>

namespace nb::host {

void PicturePlace::set_client(int width, int height) {
    client_ = {std::max(0, width), std::max(0, height)};
    // A client area with no width or height gets an empty place: client_pixels_of() then returns
    // nothing and over_picture() is false everywhere.
    place_ = client_.width > 0 && client_.height > 0 ? place_picture(client_.width, client_.height)
                                                     : Rect{};
}

Rect PicturePlace::client_pixels_of(const Rect& r) const {
    if (place_.empty() || r.empty()) return {};
    // Picture pixel p starts at client pixel p * size / picture's size, rounded down; its end,
    // rounded up.
    const auto start = [](int p, int size, int picture_size) {
        return static_cast<int>(static_cast<long long>(p) * size / picture_size);
    };
    // Adding picture_size - 1 rounds up: with p 4, size 1000 and picture_size 640, 4639 / 640
    // gives 7, where start gives 6.
    const auto end = [](int p, int size, int picture_size) {
        return static_cast<int>((static_cast<long long>(p) * size + picture_size - 1) /
                                picture_size);
    };
    const int left =
        std::max({place_.x + start(r.x, place_.width, PICTURE_WIDTH) - 1, place_.x, 0});
    const int top =
        std::max({place_.y + start(r.y, place_.height, PICTURE_HEIGHT) - 1, place_.y, 0});
    // The place can reach past a client area smaller than the least picture, so both limits are
    // needed.
    const int right = std::min({place_.x + end(r.x + r.width, place_.width, PICTURE_WIDTH) + 1,
                                place_.x + place_.width, client_.width});
    const int bottom = std::min({place_.y + end(r.y + r.height, place_.height, PICTURE_HEIGHT) + 1,
                                 place_.y + place_.height, client_.height});
    // A rectangle wholly in the cut-off part would otherwise get a negative size.
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

bool PicturePlace::over_picture(int x, int y) const {
    return x >= place_.x && x < place_.x + place_.width && y >= place_.y &&
           y < place_.y + place_.height;
}

CellPosition PicturePlace::cell_at(int x, int y, int columns) const {
    return host::cell_at(place_, x, y, columns);
}

Size default_client_size(int work_width, int work_height, int frame_width, int frame_height) {
    // A frame as large as the work area still leaves 1 x 1 to fit.
    const Rect fit = place_picture(std::max(1, work_width - frame_width),
                                   std::max(1, work_height - frame_height));
    return {fit.width, fit.height};
}

}  // namespace nb::host
