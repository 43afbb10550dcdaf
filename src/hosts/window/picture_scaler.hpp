// The 720 x 400 picture scaled into a window's pixels, nearest neighbour: each output pixel
// shows the picture pixel under its middle. A changed rectangle of the picture is redrawn
// into exactly the output pixels the whole picture's scaling gives it, so drawing changes one
// by one ends with the same pixels as drawing the whole picture.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/text_picture.hpp"

namespace nb::host {

class PictureScaler {
  public:
    // The picture fills `place` (output pixels; may be empty, and may reach beyond the output
    // of output_width x output_height pixels, where it is cut off).
    void set_place(const Rect& place, int output_width, int output_height);
    const Rect& place() const { return place_; }

    // The output pixels that show picture rectangle `r`, within the output.
    Rect output_of(const Rect& r) const;

    // Draws picture rectangle `r` of `frame` into 32-bit output pixels (`pitch_pixels` to a
    // row, the picture's pixel order, 8 bits a colour in its low 24 bits), whose first pixel is
    // output pixel (origin_x, origin_y) (a buffer for the picture's part of the output only);
    // returns the output rectangle drawn. `invert_256` (0 to 256) of each colour is drawn
    // inverted, as a browser's invert() filter does: 256, the complement; 0, the picture as
    // it is.
    Rect draw(const Frame& frame, const Rect& r, std::uint32_t* output, int pitch_pixels,
              int invert_256 = 0, int origin_x = 0, int origin_y = 0) const;

  private:
    Rect place_;
    int output_width_ = 0;
    int output_height_ = 0;
    std::vector<int> source_x_;  // of each output column of the place
    std::vector<int> source_y_;  // of each output row of the place
};

}  // namespace nb::host
