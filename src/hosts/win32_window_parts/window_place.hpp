// Where the picture stands in the Win32 window's client area (the fitting rule of every window,
// never below the least size), which client pixels show a rectangle of the picture, the cell
// under a client point, and the sizes the window takes. Plain arithmetic, no Windows header.
#pragma once

#include "picture/picture_layout.hpp"
#include "picture/text_picture.hpp"

namespace nb::host {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

class PicturePlace {
  public:
    // The client area is width x height pixels (physical pixels: the window is DPI-aware).
    void set_client(int width, int height);
    Size client() const { return client_; }
    const Rect& place() const { return place_; }

    // The client pixels that may show picture rectangle `r` when the whole picture is stretched
    // onto place(): a pixel more on each side than its exact share, so that a stretch that
    // rounds its own way changes nothing outside them; within the client area.
    Rect client_pixels_of(const Rect& r) const;

    bool over_picture(int x, int y) const;
    // The PC cell under client point (x, y); the nearest cell at the edge outside the picture.
    CellPosition cell_at(int x, int y, int columns) const;

  private:
    Size client_;
    Rect place_;
};

// The client size of a new window: the largest picture the fitting rule gives in a work area of
// work_width x work_height whose frame takes frame_width x frame_height of it, and never less
// than the least size.
Size default_client_size(int work_width, int work_height, int frame_width, int frame_height);

}  // namespace nb::host
