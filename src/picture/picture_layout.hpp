// Where the 720 x 400 picture goes in a host's output, and which PC cell a point of the output
// is over. The picture shows at 4:3 like the PC's monitor (720 x 540 at its nominal size, its
// pixels 1.35 times as tall as wide), crisp and centred on black.
#pragma once

#include "picture/text_picture.hpp"

namespace nb::host {

inline constexpr int NOMINAL_WIDTH = PICTURE_WIDTH;           // 720
inline constexpr int NOMINAL_HEIGHT = PICTURE_WIDTH * 3 / 4;  // 540

// A whole multiple of 720 x 540 is used when it is at least 9/10 as wide as the largest 4:3
// rectangle the output holds.
inline constexpr int WHOLE_MULTIPLE_SHARE_NUMERATOR = 9;
inline constexpr int WHOLE_MULTIPLE_SHARE_DENOMINATOR = 10;

// The destination of the picture in an output of width x height pixels, centred: the largest
// whole multiple of 720 x 540 that fits where it fills most of the space (see above), otherwise
// the largest 4:3 rectangle, drawn nearest-neighbour. The one fitting rule of the window and the
// page. Empty for an empty output.
Rect fit_picture(int width, int height);

// The least picture at which every glyph keeps all its rows and columns (the 400 rows on as many
// output rows, the 720 columns on as many), at 4:3: the nominal size. A window is never smaller.
inline constexpr int LEAST_WIDTH = NOMINAL_WIDTH;
inline constexpr int LEAST_HEIGHT = NOMINAL_HEIGHT;

// The largest picture the window draws, whatever its size: 8 times the nominal size (5760 x
// 4320, an 8K display's height).
inline constexpr int MOST_SCALE = 8;
inline constexpr int MOST_WIDTH = MOST_SCALE * NOMINAL_WIDTH;
inline constexpr int MOST_HEIGHT = MOST_SCALE * NOMINAL_HEIGHT;

// Where the window draws the picture in an output of width x height pixels: fit_picture within
// at most MOST_WIDTH x MOST_HEIGHT, centred in the output, the rest the window's background, so
// the pixels drawn stay bounded however large the window grows; never below the least size. In
// a smaller output (a window manager that ignores the window's least size) the picture keeps
// that size, centred, and its edges are cut off.
Rect place_picture(int width, int height);

using pc::CellPosition;

// The cell under output pixel (x, y) when the picture stands at `picture` with `columns`
// columns (40 or 80) of 25 rows; points outside the picture give the nearest cell at its edge.
CellPosition cell_at(const Rect& picture, int x, int y, int columns);

}  // namespace nb::host
