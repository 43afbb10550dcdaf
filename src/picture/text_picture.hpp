// The PC's text screen as pixels: 25 rows of 9 x 16 cells, 720 x 400 for 80 columns; in 40
// columns each pixel is doubled across, so the picture is 720 x 400 too. The renderer keeps
// what it drew last and redraws only the cells whose look changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/machine.hpp"
#include "pc/video.hpp"
#include "picture/cell_look.hpp"
#include "picture/cga_palette.hpp"

namespace nb::host {

inline constexpr int CELL_WIDTH = 9;  // the glyph's 8 columns and a ninth
inline constexpr int CELL_HEIGHT = 16;
inline constexpr int PICTURE_ROWS = 25;
inline constexpr int PICTURE_WIDTH = 80 * CELL_WIDTH;
inline constexpr int PICTURE_HEIGHT = PICTURE_ROWS * CELL_HEIGHT;

// A rectangle of pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture: PICTURE_WIDTH x PICTURE_HEIGHT opaque 32-bit pixels, row after row with no gap
// (PITCH_BYTES to a row), each in the pixel order the frame was made for.
class Frame {
  public:
    static constexpr int PITCH_BYTES = PICTURE_WIDTH * 4;

    explicit Frame(PixelOrder order);
    PixelOrder order() const { return order_; }
    std::span<const std::uint32_t> pixels() const { return pixels_; }
    std::uint32_t at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y * PICTURE_WIDTH + x)];
    }
    // 0xRRGGBB of a pixel.
    std::uint32_t rgb_at(int x, int y) const { return rgb_of(at(x, y), order_); }

  private:
    friend class TextPicture;
    std::uint32_t* row(int y) {
        return pixels_.data() + static_cast<std::size_t>(y * PICTURE_WIDTH);
    }

    PixelOrder order_;
    std::vector<std::uint32_t> pixels_;
};

class TextPicture {
  public:
    explicit TextPicture(PixelOrder order = PixelOrder::argb_word);

    const Frame& frame() const { return frame_; }

    // Brings the picture up to the adapter's screen, the mouse driver's pointer and the blink
    // phases, and returns the rectangles that changed: per band of rows with the same changed
    // columns, one rectangle over them. The first call, and the first after a change of the
    // number of columns or invalidate(), returns the whole picture.
    std::vector<Rect> render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                             BlinkPhases phases);
    // The same into `damage`, emptied first: a host that renders at every pass keeps one and
    // allocates nothing.
    void render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse, BlinkPhases phases,
                std::vector<Rect>& damage);

    // The next render draws every cell again (a host lost its copy of the picture).
    void invalidate() { columns_ = 0; }

  private:
    CellLook look_at(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                     BlinkPhases phases, int column, int row) const;
    void draw(int column, int row, const CellLook& look);

    Frame frame_;
    std::array<std::uint32_t, 16> palette_;
    int columns_ = 0;  // of the picture drawn last; 0 before the first
    std::vector<CellLook> looks_;
    // What the last render saw: the adapter and its generation, the blink phases and the cell
    // the pointer stood in (-1 when none showed).
    std::uint64_t seen_generation_ = 0;
    std::uint64_t seen_identity_ = 0;
    BlinkPhases seen_phases_;
    int pointer_row_ = -1;
    int pointer_column_ = -1;
};

}  // namespace nb::host
