// The PC's screen on the terminal's alternate screen, written from the terminal's own strings:
// only the cells that changed, in the colours the terminal has. The PC's screen stands centred; a
// terminal too small for it shows a notice instead until it is made larger. The picture is
// composed first as terminal cells (cell_mapping: the doubled 40-column mode, the glyphs), then
// compared with what was shown.
//
// While it is active the presenter is the only writer of the screen's cells, and it keeps its
// own idea of where the terminal's cursor stands, in which style it writes and whether the
// cursor shows; whatever it cannot be sure of (after a suspension, or lost output) it takes as
// unknown and sets again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/cell_mapping.hpp"
#include "hosts/terminal/glyph_set.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "pc/video.hpp"

namespace nb::host {

// One terminal cell of the picture: its glyph and the PC attribute it shows in.
struct PictureCell {
    char32_t ch = U' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

// The largest terminal the presenter lays the picture out on: a larger one is used up to this
// size from its upper left.
inline constexpr int MOST_COLUMNS = 512;
inline constexpr int MOST_ROWS = 256;

class ScreenPresenter {
  public:
    ScreenPresenter(const TermCaps& caps, int out_fd);
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Enters full-screen presentation: the alternate screen ("smcup"; a terminal without one is
    // drawn over, cleared first). False if the terminal cannot place its cursor.
    bool start(int columns, int rows);
    // Leaves it: attributes off, the cursor shown, the normal screen and its cursor back ("rmcup";
    // a terminal without an alternate screen is cleared).
    void stop();
    bool active() const { return active_; }

    void resize(int columns, int rows);
    // The terminal was someone else's for a while (the process was suspended): nothing on it is
    // as last drawn. The next present() draws all.
    void forget_terminal();
    // Draws the PC's screen if it changed since the last call (or after a resize).
    void present(const pc::VideoAdapter& video);
    const Layout& layout() const { return layout_; }

  private:
    enum class Cursor : std::uint8_t { unknown, shown, hidden };

    // The picture the PC's screen gives: layout_.rows_shown rows of width_ cells.
    void compose(const pc::VideoAdapter& video);
    // A row of the picture composed again from screen memory: all of it, or in the doubled mode
    // with only its text changed in place (doubled_in_place), the changed cells alone.
    void compose_row(const pc::VideoAdapter& video, int row, const std::uint8_t* cells,
                     const std::uint8_t* was, int first, int end, bool in_place);
    // The cells that changed since the last picture, or all of them `afresh`.
    void draw(const pc::VideoAdapter& video, bool afresh, std::string& out);
    // Columns [first, end) of a row: those that differ from what was shown. `cleared`: the
    // screen was cleared, and a blank in the terminal's default style needs no writing.
    void draw_span(int row, int first, int end, bool cleared, bool blink, std::string& out);
    void draw_cell(std::size_t i, const TermStyle& style, std::string& out);
    void draw_notice(const pc::VideoAdapter& video, std::string& out);
    // Attributes off and the screen cleared.
    void clear(std::string& out);
    void move_to(int row, int column, std::string& out);
    void set_style(const TermStyle& style, std::string& out);
    void show_cursor(bool shown, std::string& out);
    // Cursor, style and character set as unknown: the next output sets them.
    void forget_state();
    void send(const std::string& out);

    const TermCaps& caps_;
    int out_fd_;
    bool active_ = false;
    bool dirty_ = true;
    std::uint64_t generation_ = 0;  // of the adapter last presented
    std::uint64_t identity_ = 0;
    int columns_ = 80;  // the terminal, as told
    int rows_ = 24;
    int used_columns_ = 80;  // the part of it that is drawn on, at most MOST_COLUMNS x MOST_ROWS
    int used_rows_ = 24;
    Layout layout_;
    int width_ = 0;  // terminal columns of the picture
    // Each cell of the picture as wanted now and as last written, row by row, side by side: a
    // change is composed and compared in the same few cache lines.
    struct CellShown {
        PictureCell wanted;
        PictureCell shown;
    };
    std::vector<CellShown> picture_;
    bool shown_known_ = false;                 // `shown` is what stands on the terminal
    std::vector<std::uint8_t> composed_from_;  // the screen memory the picture was composed from
    std::uint64_t composed_generation_ = 0;    // the adapter's generation they were taken at
    std::uint64_t composed_identity_ = 0;      // and the adapter
    // The part of a row of the picture the last compose changed, columns [first, end): the only
    // cells that can differ from what was shown, unless all of it is drawn afresh. One entry for
    // each row it changed, top to bottom.
    struct RowSpan {
        int row = 0;
        int first = 0;
        int end = 0;
    };
    std::vector<RowSpan> changed_;
    // Kept from one presentation to the next, so that one allocates nothing: the bytes it
    // writes, and a row of the 40-column mode drawn two columns to a cell.
    std::string out_;
    std::vector<char32_t> doubled_glyphs_;
    bool shown_blink_ = false;
    // The terminal as the presenter last left it.
    bool position_known_ = false;
    int at_row_ = 0;
    int at_column_ = 0;
    bool style_known_ = false;
    TermStyle style_;
    Cursor cursor_ = Cursor::unknown;
    bool line_drawing_enabled_ = false;  // "enacs" sent since the terminal was taken over
    GlyphWriter glyphs_;
};

}  // namespace nb::host
