#include "hosts/terminal/screen_presenter.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "hosts/terminal/tty.hpp"
#include "text/cp437.hpp"

namespace nb::host {

ScreenPresenter::ScreenPresenter(const TermCaps& caps, int out_fd)
    : caps_(caps), out_fd_(out_fd), glyphs_(caps) {}

ScreenPresenter::~ScreenPresenter() {
    stop();
}

bool ScreenPresenter::start(int columns, int rows) {
    if (active_) return true;
    if (!caps_.known || !caps_.cursor_addressing) return false;
    active_ = true;
    resize(columns, rows);
    forget_state();
    line_drawing_enabled_ = false;
    send(caps_.enter_alternate);
    return true;
}

void ScreenPresenter::stop() {
    if (!active_) return;
    active_ = false;
    std::string out;
    glyphs_.finish(out);
    out += caps_.sgr0;
    out += caps_.cursor_normal;
    out += caps_.exit_alternate;
    // Without an alternate screen the picture stands on the normal screen: what follows (the
    // farewell, the last screen) starts afresh at the top of a clear screen.
    if (!caps_.alternate_screen) out += caps_.clear_screen;
    send(out);
}

void ScreenPresenter::send(const std::string& out) {
    // The terminal did not take all of it: the next picture is drawn whole, once it takes
    // output again.
    if (!out.empty() && !tty::write_all(out_fd_, out)) {
        dirty_ = true;
        forget_state();
    }
}

void ScreenPresenter::forget_state() {
    position_known_ = false;
    style_known_ = false;
    cursor_ = Cursor::unknown;
    glyphs_.forget();
}

void ScreenPresenter::resize(int columns, int rows) {
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    used_columns_ = std::min(columns_, MOST_COLUMNS);
    used_rows_ = std::min(rows_, MOST_ROWS);
    dirty_ = true;
}

void ScreenPresenter::forget_terminal() {
    if (!active_) return;
    dirty_ = true;
    forget_state();
    line_drawing_enabled_ = false;
}

void ScreenPresenter::compose(const pc::VideoAdapter& video) {
    // Only the rows the adapter marks as changed since the last picture are looked at (the time
    // box changes 50 times a second), and of those only the cells that differ are composed again.
    // In the doubled mode text that changes for text in its attribute changes its own character
    // only; any other change composes its row again, and all rows when a line glyph came or went:
    // a vertical line takes its half from the corners above and below it.
    const int columns = video.columns();
    const int width = columns * layout_.cell_width;
    const auto rows = static_cast<std::size_t>(layout_.rows_shown);
    // A row of screen memory: character and attribute byte of each cell.
    const auto row_bytes = static_cast<std::size_t>(columns) * 2;
    const std::span<const std::uint8_t> memory = video.memory().first(row_bytes * rows);
    bool whole = width != width_ || composed_from_.size() != memory.size() ||
                 picture_.size() != static_cast<std::size_t>(width) * rows ||
                 video.identity() != composed_identity_;
    changed_.clear();
    for (std::size_t r = 0; r < rows && !whole; ++r) {
        if (video.row_generation(static_cast<int>(r)) <= composed_generation_) continue;
        const std::uint8_t* now = memory.data() + r * row_bytes;
        std::uint8_t* was = composed_from_.data() + r * row_bytes;
        // The first and the last cell that differ, and whether all of them changed in place.
        int first = columns;
        int last = -1;
        bool in_place = true;
        for (int c = 0; c < columns; ++c) {
            const auto at = static_cast<std::size_t>(c) * 2;
            const pc::Cell before{was[at], was[at + 1]};
            const pc::Cell after{now[at], now[at + 1]};
            if (before == after) continue;
            if (first == columns) first = c;
            last = c;
            if (layout_.cell_width > 1) {
                if (is_line_glyph(before.ch) || is_line_glyph(after.ch)) whole = true;
                in_place = in_place && doubled_in_place(before, after);
            }
        }
        if (whole) break;
        if (last < 0) continue;
        compose_row(video, static_cast<int>(r), now, was, first, last + 1, in_place);
        std::copy(now + first * 2, now + (last + 1) * 2, was + first * 2);
    }
    composed_generation_ = video.generation();
    composed_identity_ = video.identity();
    if (!whole) return;
    width_ = width;
    const std::size_t cells = static_cast<std::size_t>(width) * rows;
    if (picture_.size() != cells) {
        picture_.assign(cells, CellShown{});
        shown_known_ = false;
    }
    for (CellShown& cell : picture_) cell.wanted = PictureCell{};
    composed_from_.assign(memory.begin(), memory.end());
    changed_.clear();
    for (std::size_t r = 0; r < rows; ++r) {
        compose_row(video, static_cast<int>(r), memory.data() + r * row_bytes, nullptr, 0, columns,
                    false);
    }
}

void ScreenPresenter::compose_row(const pc::VideoAdapter& video, int row, const std::uint8_t* cells,
                                  const std::uint8_t* was, int first, int end, bool in_place) {
    CellShown* out = &picture_[static_cast<std::size_t>(row * width_)];
    const auto at = [](int column) { return static_cast<std::size_t>(column) * 2; };
    if (layout_.cell_width == 1) {
        for (int c = first; c < end; ++c) {
            out[c].wanted = {single_glyph(cells[at(c)]), cells[at(c) + 1]};
        }
        changed_.push_back({row, first, end});
        return;
    }
    if (in_place) {
        // Each changed character where the one before it stood, in the same attribute.
        const std::span<const std::uint8_t> memory_row(cells, at(video.columns()));
        int lo = width_;
        int hi = 0;
        for (int c = first; c < end; ++c) {
            if (cells[at(c)] == was[at(c)]) continue;
            const int x = doubled_text_column(memory_row, c);
            out[x].wanted.ch = single_glyph(cells[at(c)]);
            lo = std::min(lo, x);
            hi = std::max(hi, x + 1);
        }
        changed_.push_back({row, lo, hi});
        return;
    }
    doubled_glyphs_.resize(static_cast<std::size_t>(width_));
    doubled_row(video, row, doubled_glyphs_);
    for (int x = 0; x < width_; ++x) {
        out[x].wanted = {doubled_glyphs_[static_cast<std::size_t>(x)], cells[at(x / 2) + 1]};
    }
    changed_.push_back({row, 0, width_});
}

void ScreenPresenter::present(const pc::VideoAdapter& video) {
    if (!active_) return;
    if (!dirty_ && video.generation() == generation_ && video.identity() == identity_) return;
    generation_ = video.generation();
    identity_ = video.identity();
    const Layout was = layout_;
    layout_ = layout_for(used_columns_, used_rows_, video.columns(), video.rows());
    const bool moved = layout_.fits != was.fits || layout_.cell_width != was.cell_width ||
                       layout_.origin_column != was.origin_column ||
                       layout_.origin_row != was.origin_row ||
                       layout_.pc_columns != was.pc_columns || layout_.rows_shown != was.rows_shown;
    const bool afresh = dirty_ || moved || video.blink() != shown_blink_ || !shown_known_;
    dirty_ = false;
    // The bytes of this presentation, in a buffer kept from one to the next: a pass that changes
    // the time box allocates nothing.
    std::string& out = out_;
    out.clear();
    if (layout_.fits) {
        compose(video);
        const int row = video.cursor_row();
        const bool cursor_shown = video.cursor_visible() && row < layout_.rows_shown;
        // Hidden before the cells are written, so it is not seen running over them.
        if (!cursor_shown) show_cursor(false, out);
        draw(video, afresh, out);
        if (cursor_shown) {
            const int column = layout_.cell_width == 2
                                   ? doubled_column(video, row, video.cursor_column())
                                   : video.cursor_column();
            move_to(layout_.origin_row + row, layout_.origin_column + std::min(column, width_ - 1),
                    out);
            show_cursor(true, out);
        }
    } else if (afresh) {
        // Nothing of the picture stands on the terminal under the notice.
        picture_.clear();
        shown_known_ = false;
        draw_notice(video, out);
    }
    send(out);
}

void ScreenPresenter::clear(std::string& out) {
    glyphs_.finish(out);
    // For terminals whose "smacs" shifts to a second character set: that set made the
    // line-drawing one, once a program other than this one may have changed it.
    if (!line_drawing_enabled_) out += caps_.enable_line_drawing;
    line_drawing_enabled_ = true;
    out += caps_.sgr0;
    out += caps_.clear_screen;
    glyphs_.forget();
    // "clear" leaves the cursor at the upper left, the attributes as they were: off.
    position_known_ = !caps_.clear_screen.empty();
    at_row_ = 0;
    at_column_ = 0;
    style_known_ = !caps_.sgr0.empty();
    style_ = TermStyle{};
}

void ScreenPresenter::draw(const pc::VideoAdapter& video, bool afresh, std::string& out) {
    // A cleared cell is a blank in the terminal's default style: one of those needs no writing.
    const bool cleared = afresh && !caps_.clear_screen.empty() && !caps_.sgr0.empty();
    shown_blink_ = video.blink();
    if (afresh) {
        clear(out);
        for (CellShown& cell : picture_) cell.shown = PictureCell{0, 0};
        shown_known_ = true;
        for (int r = 0; r < layout_.rows_shown; ++r)
            draw_span(r, 0, width_, cleared, video.blink(), out);
        return;
    }
    for (const RowSpan& s : changed_) draw_span(s.row, s.first, s.end, false, video.blink(), out);
}

void ScreenPresenter::draw_span(int row, int first, int end, bool cleared, bool blink,
                                std::string& out) {
    const auto from = static_cast<std::size_t>(row * width_ + first);
    const auto to = static_cast<std::size_t>(row * width_ + end);
    for (std::size_t i = from; i < to; ++i) {
        CellShown& cell = picture_[i];
        if (cell.wanted == cell.shown) continue;
        cell.shown = cell.wanted;
        const TermStyle style = style_of(cell.wanted.attr, blink, caps_.depth);
        if (cleared && cell.wanted.ch == U' ' && style == TermStyle{}) continue;
        draw_cell(i, style, out);
    }
}

void ScreenPresenter::draw_cell(std::size_t i, const TermStyle& style, std::string& out) {
    const int row = layout_.origin_row + static_cast<int>(i) / width_;
    const int column = layout_.origin_column + static_cast<int>(i) % width_;
    // The terminal's last cell: writing it scrolls a terminal that wraps at once, unless its
    // wrapping is switched off meanwhile; where it cannot be, the cell stays as it was.
    const bool last_cell = row == rows_ - 1 && column == columns_ - 1;
    const bool scrolls = last_cell && caps_.auto_margins && !caps_.eat_newline;
    const bool unwrapped =
        scrolls && !caps_.auto_margins_off.empty() && !caps_.auto_margins_on.empty();
    if (scrolls && !unwrapped) return;
    move_to(row, column, out);
    set_style(style, out);
    if (unwrapped) out += caps_.auto_margins_off;
    glyphs_.put(out, picture_[i].wanted.ch);
    if (unwrapped) out += caps_.auto_margins_on;
    ++at_column_;
    // In the last column the terminal waits to wrap: where it stands then is its own affair.
    if (at_column_ >= columns_) position_known_ = false;
}

void ScreenPresenter::move_to(int row, int column, std::string& out) {
    if (position_known_ && row == at_row_) {
        if (column == at_column_) return;
        const int back = at_column_ - column;
        if (back > 0 && back <= 4 && !caps_.cursor_left1.empty()) {
            for (int i = 0; i < back; ++i) out += caps_.cursor_left1;
            at_column_ = column;
            return;
        }
    }
    const std::string to = caps_.move_to(row, column);
    out += to;
    position_known_ = !to.empty();
    at_row_ = row;
    at_column_ = column;
}

void ScreenPresenter::set_style(const TermStyle& style, std::string& out) {
    if (style_known_ && style == style_) return;
    // A colour alone changes by itself; attributes, and the default colours (which not every
    // terminal can set by themselves), go back through "sgr0".
    const bool anew = !style_known_ || style.bold != style_.bold || style.blink != style_.blink ||
                      style.reverse != style_.reverse || (style.fg != style_.fg && style.fg < 0) ||
                      (style.bg != style_.bg && style.bg < 0);
    if (anew) {
        glyphs_.finish(out);
        out += caps_.style(style);
        glyphs_.forget();
    } else {
        if (style.fg != style_.fg) out += caps_.foreground_of(style.fg);
        if (style.bg != style_.bg) out += caps_.background_of(style.bg);
    }
    style_ = style;
    style_known_ = true;
}

void ScreenPresenter::show_cursor(bool shown, std::string& out) {
    const Cursor wanted = shown ? Cursor::shown : Cursor::hidden;
    if (cursor_ == wanted) return;
    out += shown ? caps_.cursor_normal : caps_.cursor_invisible;
    cursor_ = wanted;
}

void ScreenPresenter::draw_notice(const pc::VideoAdapter& video, std::string& out) {
    show_cursor(false, out);
    clear(out);
    set_style(TermStyle{}, out);
    const std::vector<std::string> lines =
        size_notice(columns_, rows_, video.columns(), video.rows());
    const int top = std::max(0, (used_rows_ - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = lines[i].substr(0, static_cast<std::size_t>(used_columns_));
        const int left = std::max(0, (used_columns_ - static_cast<int>(text.size())) / 2);
        move_to(top + static_cast<int>(i), left, out);
        for (const char c : text) glyphs_.put(out, static_cast<unsigned char>(c));
        at_column_ += static_cast<int>(text.size());
        if (at_column_ >= columns_) position_known_ = false;
    }
}

}  // namespace nb::host
