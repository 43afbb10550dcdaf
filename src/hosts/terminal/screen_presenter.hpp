// The PC's screen on the terminal's alternate screen, through ncurses: it sends only the cells
// that changed, in the colours the terminal has. The PC's screen stands centred; a terminal too
// small for it shows a notice instead until it is made larger. The picture is composed first
// as terminal cells (cell_mapping: the doubled 40-column mode, the glyphs), then compared with
// what was shown.
//
// A few changed cells with the cursor hidden (the running time box, 50 times a second) are
// written straight from the terminal's own strings: ncurses resets every attribute and colour
// at the end of each refresh, which costs more than the change itself. ncurses' window is
// brought up to date with those cells before it next draws, and it repaints the whole screen
// then. In 24-bit colour, which ncurses' colour pairs cannot hold, every cell is written that way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/terminal/cell_mapping.hpp"
#include "hosts/terminal/glyph_set.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "pc/video.hpp"

struct screen;  // ncurses' SCREEN

namespace nb::host {

// One terminal cell of the picture: its glyph and the PC attribute it shows in.
struct PictureCell {
    char32_t ch = U' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const PictureCell&, const PictureCell&) = default;
};

// The largest terminal the presenter keeps a picture of: a larger one is used up to this size
// from its upper left (ncurses keeps several copies of the whole screen).
inline constexpr int MOST_COLUMNS = 512;
inline constexpr int MOST_ROWS = 256;

class ScreenPresenter {
  public:
    ScreenPresenter(const TermCaps& caps, std::string term, int in_fd, int out_fd);
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Enters full-screen presentation (the alternate screen); false if the terminal has none.
    bool start(int columns, int rows);
    // Leaves it: the normal screen and its cursor come back.
    void stop();
    bool active() const { return active_; }

    void resize(int columns, int rows);
    // The terminal was someone else's for a while (the process was suspended), and was left
    // with the cursor visible: nothing on it is as last drawn. The next present() draws all.
    void forget_terminal();
    // Draws the PC's screen if it changed since the last call (or after a resize).
    void present(const pc::VideoAdapter& video);
    const Layout& layout() const { return layout_; }

  private:
    // The picture the PC's screen gives: layout_.rows_shown rows of width_ cells.
    void compose(const pc::VideoAdapter& video);
    // Hands curses the cells that changed since the last picture, or all of them `afresh`.
    void draw(const pc::VideoAdapter& video, bool afresh);
    void draw_notice(const pc::VideoAdapter& video);
    void place_cursor(const pc::VideoAdapter& video);
    void put(int row, int column, const PictureCell& cell, bool blink);
    int pair_for(const TermStyle& style);
    // Writes the changed cells itself (all of them `afresh`); false (nothing written) when
    // ncurses must draw them.
    bool write_changes(const pc::VideoAdapter& video, bool afresh);
    void move_to(std::string& out, int row, int column);
    void hand_back_to_curses();
    // Sends the terminal what ncurses has written since the last time.
    void send_curses_output();
    // The terminal did not take all of what was written: the next picture is drawn whole, once
    // it takes output again.
    void output_lost();

    const TermCaps& caps_;
    std::string term_;
    int in_fd_;
    int out_fd_;
    std::FILE* out_ = nullptr;
    std::FILE* in_ = nullptr;
    screen* screen_ = nullptr;
    bool active_ = false;
    bool dirty_ = true;
    std::uint64_t generation_ = 0;  // of the adapter last presented
    std::uint64_t identity_ = 0;
    int columns_ = 80;  // the terminal, as told
    int rows_ = 24;
    int used_columns_ = 80;  // the part of it that is drawn on, at most MOST_COLUMNS x MOST_ROWS
    int used_rows_ = 24;
    Layout layout_;
    int width_ = 0;                            // terminal columns of the picture
    std::vector<PictureCell> picture_;         // the picture wanted now, row by row
    std::vector<std::uint8_t> composed_from_;  // the screen memory the picture was composed from
    std::uint64_t composed_generation_ = 0;    // the adapter's generation they were taken at
    std::uint64_t composed_identity_ = 0;      // and the adapter
    // Rows of the picture composed again by the last compose: the only ones that can differ
    // from what was shown, unless all of it is drawn afresh.
    std::vector<bool> recomposed_;
    std::vector<PictureCell> shown_;  // the picture as last handed on
    // Cells of shown_ written past ncurses that its own picture does not have yet.
    std::vector<bool> curses_behind_;
    // Kept from one presentation to the next, so that one allocates nothing.
    std::vector<char32_t> row_glyphs_;
    std::vector<std::size_t> changed_;
    std::string direct_bytes_;
    bool shown_blink_ = false;
    std::map<std::pair<int, int>, int> pairs_;
    bool cursor_hidden_ = false;     // as ncurses last left it
    std::string cup_;                // cursor address, from the terminal's entry
    std::string cub1_;               // one column left
    bool written_directly_ = false;  // cells were written past ncurses since it last drew
    bool position_known_ = false;
    int at_row_ = 0;
    int at_column_ = 0;
    bool style_known_ = false;
    TermStyle style_;
    GlyphWriter glyphs_;
};

}  // namespace nb::host
