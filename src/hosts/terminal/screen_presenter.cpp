#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include "hosts/terminal/screen_presenter.hpp"

#include <curses.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>

#include "hosts/common/cp437.hpp"
#include "hosts/terminal/tty.hpp"

namespace nb::host {

namespace {

attr_t attributes_of(const TermStyle& s) {
    attr_t a = A_NORMAL;
    if (s.bold) a |= A_BOLD;
    if (s.blink) a |= A_BLINK;
    if (s.reverse) a |= A_REVERSE;
    return a;
}

// A change of no more terminal cells than this goes past ncurses.
constexpr std::size_t MOST_CELLS_WRITTEN_DIRECTLY = 64;

std::string cap(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// An environment variable set for as long as this lives, then as it was.
class EnvironmentFor {
  public:
    EnvironmentFor(const char* name, int value) : name_(name) {
        const char* was = std::getenv(name);
        had_ = was != nullptr;
        if (had_) was_ = was;
        setenv(name, std::to_string(value).c_str(), 1);
    }
    ~EnvironmentFor() {
        if (had_) {
            setenv(name_, was_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

  private:
    const char* name_;
    bool had_ = false;
    std::string was_;
};

}  // namespace

ScreenPresenter::ScreenPresenter(const TermCaps& caps, std::string term, int in_fd, int out_fd)
    : caps_(caps), term_(std::move(term)), in_fd_(in_fd), out_fd_(out_fd), glyphs_(caps) {}

ScreenPresenter::~ScreenPresenter() {
    stop();
    if (screen_ != nullptr) delscreen(screen_);
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
}

bool ScreenPresenter::start(int columns, int rows) {
    if (active_) return true;
    if (!caps_.known || !caps_.cursor_addressing) return false;
    if (screen_ == nullptr) {
        // ncurses never reads: the host reads the input. It writes into memory, from where its
        // output goes to the terminal as the host's own does, never blocking for long (its own
        // writes would wait for a terminal that takes nothing for ever). It never sees the
        // terminal itself, so it does not change the terminal's modes either.
        const int curses_output = memfd_create("numblitz-curses", MFD_CLOEXEC);
        if (curses_output >= 0) fcntl(curses_output, F_SETFL, O_APPEND);
        out_ = curses_output >= 0 ? fdopen(curses_output, "w") : nullptr;
        in_ = fdopen(dup(in_fd_), "r");
        if (out_ == nullptr || in_ == nullptr) return false;
        // ncurses starts at the size LINES and COLUMNS say, ahead of the terminal's own (which
        // may be absurd): the part of the terminal that is used.
        const EnvironmentFor lines("LINES", std::min(std::max(rows, 1), MOST_ROWS));
        const EnvironmentFor cols("COLUMNS", std::min(std::max(columns, 1), MOST_COLUMNS));
        screen_ = newterm(term_.c_str(), out_, in_);
        if (screen_ == nullptr) return false;
        set_term(screen_);
        typeahead(-1);  // waiting input must not hold back the picture
        nonl();
        cup_ = cap("cup");
        cub1_ = cap("cub1");
        if (caps_.depth != ColourDepth::none && caps_.depth != ColourDepth::direct &&
            has_colors()) {
            start_color();
            use_default_colors();
        }
    }
    active_ = true;
    dirty_ = true;
    resize(columns, rows);
    clearok(curscr, TRUE);
    return true;
}

void ScreenPresenter::stop() {
    if (!active_) return;
    hand_back_to_curses();
    active_ = false;
    curs_set(1);
    endwin();
    send_curses_output();
    // Without an alternate screen the picture stands on the normal screen: what follows (the
    // farewell, the last screen) starts afresh at the top of a clear screen.
    if (!caps_.alternate_screen) tty::write_all(out_fd_, caps_.clear_screen);
}

void ScreenPresenter::send_curses_output() {
    if (out_ == nullptr) return;
    std::fflush(out_);
    const int fd = fileno(out_);
    struct stat written {};
    if (fstat(fd, &written) != 0 || written.st_size <= 0) return;
    std::string bytes(static_cast<std::size_t>(written.st_size), '\0');
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    if (ftruncate(fd, 0) != 0 || n != written.st_size || !tty::write_all(out_fd_, bytes)) {
        output_lost();
    }
}

void ScreenPresenter::output_lost() {
    dirty_ = true;
    position_known_ = false;
    style_known_ = false;
    glyphs_.forget();
    clearok(curscr, TRUE);
}

void ScreenPresenter::resize(int columns, int rows) {
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    used_columns_ = std::min(columns_, MOST_COLUMNS);
    used_rows_ = std::min(rows_, MOST_ROWS);
    if (active_) {
        // ncurses may refuse (no memory): it keeps the size it had, and so does the picture.
        if (resizeterm(used_rows_, used_columns_) == ERR) {
            used_columns_ = std::clamp(getmaxx(stdscr), 1, used_columns_);
            used_rows_ = std::clamp(getmaxy(stdscr), 1, used_rows_);
        }
        clearok(curscr, TRUE);
    }
    dirty_ = true;
}

void ScreenPresenter::forget_terminal() {
    if (!active_) return;
    dirty_ = true;
    position_known_ = false;
    style_known_ = false;
    written_directly_ = false;
    glyphs_.forget();
    clearok(curscr, TRUE);
    curs_set(1);  // as the terminal has it: curses then hides it again if need be
    cursor_hidden_ = false;
    send_curses_output();
}

int ScreenPresenter::pair_for(const TermStyle& style) {
    if (caps_.depth == ColourDepth::none || caps_.depth == ColourDepth::direct) return 0;
    const auto key = std::make_pair(style.fg, style.bg);
    const auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    const int pair = alloc_pair(style.fg, style.bg);
    pairs_[key] = std::max(pair, 0);
    return std::max(pair, 0);
}

void ScreenPresenter::compose(const pc::VideoAdapter& video) {
    // Only the rows the adapter marks as changed since the last picture are looked at (the time
    // box changes a hundred times a second), and of those only the ones whose cells differ are
    // composed again, unless a line glyph came or went: a vertical line takes its half from the
    // corners above and below it, so then every row is.
    const int width = video.columns() * layout_.cell_width;
    const auto rows = static_cast<std::size_t>(layout_.rows_shown);
    // A row of screen memory: character and attribute byte of each cell.
    const auto row_bytes = static_cast<std::size_t>(video.columns()) * 2;
    const std::span<const std::uint8_t> memory = video.memory().first(row_bytes * rows);
    bool whole = width != width_ || composed_from_.size() != memory.size() ||
                 picture_.size() != static_cast<std::size_t>(width) * rows ||
                 video.identity() != composed_identity_;
    recomposed_.assign(rows, false);
    for (std::size_t r = 0; r < rows && !whole; ++r) {
        if (video.row_generation(static_cast<int>(r)) <= composed_generation_) continue;
        const std::uint8_t* now = memory.data() + r * row_bytes;
        std::uint8_t* was = composed_from_.data() + r * row_bytes;
        if (std::equal(now, now + row_bytes, was)) continue;
        recomposed_[r] = true;
        if (layout_.cell_width > 1) {
            for (std::size_t at = 0; at < row_bytes; at += 2) {
                if ((now[at] != was[at] || now[at + 1] != was[at + 1]) &&
                    (is_line_glyph(now[at]) || is_line_glyph(was[at]))) {
                    whole = true;
                }
            }
        }
        std::copy(now, now + row_bytes, was);
    }
    composed_generation_ = video.generation();
    composed_identity_ = video.identity();
    if (whole) {
        width_ = width;
        picture_.assign(static_cast<std::size_t>(width) * rows, PictureCell{});
        composed_from_.assign(memory.begin(), memory.end());
        recomposed_.assign(rows, true);
    }
    for (int r = 0; r < layout_.rows_shown; ++r) {
        if (!recomposed_[static_cast<std::size_t>(r)]) continue;
        PictureCell* row = &picture_[static_cast<std::size_t>(r * width_)];
        const std::uint8_t* cells = memory.data() + static_cast<std::size_t>(r) * row_bytes;
        if (layout_.cell_width == 1) {
            for (int c = 0; c < video.columns(); ++c) {
                row[c] = {single_glyph(cells[2 * c]), cells[2 * c + 1]};
            }
            continue;
        }
        row_glyphs_.resize(static_cast<std::size_t>(width_));
        doubled_row(video, r, row_glyphs_);
        for (int x = 0; x < width_; ++x) {
            row[x] = {row_glyphs_[static_cast<std::size_t>(x)], cells[x / 2 * 2 + 1]};
        }
    }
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
    const bool afresh =
        dirty_ || moved || video.blink() != shown_blink_ || shown_.size() != picture_.size();
    dirty_ = false;
    if (layout_.fits) compose(video);
    // 24-bit colour is beyond ncurses' colour pairs: every cell is written directly then.
    const bool direct_only = caps_.depth == ColourDepth::direct && !cup_.empty();
    if (layout_.fits && (direct_only || !afresh) && write_changes(video, afresh)) return;
    hand_back_to_curses();
    if (layout_.fits) {
        draw(video, afresh);
    } else {
        shown_.clear();
        draw_notice(video);
    }
    wnoutrefresh(stdscr);
    doupdate();
    send_curses_output();
}

void ScreenPresenter::put(int row, int column, const PictureCell& cell, bool blink) {
    const TermStyle style = style_of(cell.attr, blink, caps_.depth);
    attr_t attrs = attributes_of(style);
    int pair = pair_for(style);
    std::array<wchar_t, 2> text = {static_cast<wchar_t>(cell.ch), L'\0'};
    if (!caps_.utf8) {
        const NarrowGlyph n = narrow_glyph(cell.ch, caps_);
        if (n.line_drawing) {
            // ncurses writes the terminal's own character of the set between smacs and rmacs.
            text[0] = static_cast<unsigned char>(caps_.acs[static_cast<unsigned char>(n.ch)]);
            attrs |= A_ALTCHARSET;
        } else {
            text[0] = static_cast<unsigned char>(n.ch);
        }
    }
    cchar_t c;
    setcchar(&c, text.data(), attrs, 0, &pair);
    mvwadd_wch(stdscr, row, column, &c);
}

void ScreenPresenter::draw(const pc::VideoAdapter& video, bool afresh) {
    if (afresh) {
        werase(stdscr);
        shown_.assign(picture_.size(), PictureCell{0, 0});
        curses_behind_.assign(picture_.size(), false);
    } else if (curses_behind_.size() == shown_.size()) {
        // ncurses' picture catches up with the cells written past it.
        for (std::size_t i = 0; i < curses_behind_.size(); ++i) {
            if (!curses_behind_[i]) continue;
            curses_behind_[i] = false;
            put(layout_.origin_row + static_cast<int>(i) / width_,
                layout_.origin_column + static_cast<int>(i) % width_, shown_[i], shown_blink_);
        }
    }
    shown_blink_ = video.blink();
    for (int r = 0; r < layout_.rows_shown; ++r) {
        if (!afresh && !recomposed_[static_cast<std::size_t>(r)]) continue;
        for (int x = 0; x < width_; ++x) {
            const auto i = static_cast<std::size_t>(r * width_ + x);
            if (picture_[i] == shown_[i]) continue;
            shown_[i] = picture_[i];
            put(layout_.origin_row + r, layout_.origin_column + x, picture_[i], video.blink());
        }
    }
    place_cursor(video);
}

void ScreenPresenter::place_cursor(const pc::VideoAdapter& video) {
    const int row = video.cursor_row();
    const bool shown = video.cursor_visible() && row < layout_.rows_shown;
    cursor_hidden_ = !shown;
    if (!shown) {
        curs_set(0);
        leaveok(stdscr, TRUE);
        return;
    }
    const int column = layout_.cell_width == 2 ? doubled_column(video, row, video.cursor_column())
                                               : video.cursor_column();
    curs_set(1);
    wmove(stdscr, layout_.origin_row + row, layout_.origin_column + std::min(column, width_ - 1));
    leaveok(stdscr, FALSE);
}

void ScreenPresenter::hand_back_to_curses() {
    position_known_ = false;
    style_known_ = false;
    if (!written_directly_) return;
    written_directly_ = false;
    // ncurses believes the attributes are off and its picture is what it last drew.
    std::string out;
    glyphs_.finish(out);
    out += caps_.sgr0;
    glyphs_.forget();
    if (!tty::write_all(out_fd_, out)) output_lost();
    clearok(curscr, TRUE);
}

void ScreenPresenter::move_to(std::string& out, int row, int column) {
    if (position_known_ && row == at_row_) {
        if (column == at_column_) return;
        const int back = at_column_ - column;
        if (back > 0 && back <= 4 && !cub1_.empty()) {
            for (int i = 0; i < back; ++i) out += cub1_;
            at_column_ = column;
            return;
        }
    }
    const char* s = tiparm(cup_.c_str(), row, column);
    if (s != nullptr) out += s;
    position_known_ = s != nullptr;
    at_row_ = row;
    at_column_ = column;
}

bool ScreenPresenter::write_changes(const pc::VideoAdapter& video, bool afresh) {
    const bool direct_only = caps_.depth == ColourDepth::direct;
    if (cup_.empty()) return false;
    if (!direct_only && (!cursor_hidden_ || video.cursor_visible())) return false;
    // The terminal's last cell: writing it scrolls a terminal that wraps at once. ncurses knows
    // how to fill it; in 24-bit colour it stays as it was there.
    const bool last_cell_scrolls = caps_.auto_margins && !caps_.eat_newline;
    const auto is_last_cell = [&](std::size_t i) {
        return layout_.origin_row + static_cast<int>(i) / width_ == rows_ - 1 &&
               layout_.origin_column + static_cast<int>(i) % width_ == columns_ - 1;
    };
    std::vector<std::size_t>& changed = changed_;
    changed.clear();
    if (!afresh) {
        if (shown_.size() != picture_.size()) return false;
        const auto width = static_cast<std::size_t>(width_);
        for (std::size_t r = 0; r < recomposed_.size(); ++r) {
            if (!recomposed_[r]) continue;
            for (std::size_t i = r * width; i < (r + 1) * width; ++i) {
                if (picture_[i] == shown_[i]) continue;
                if (!direct_only && is_last_cell(i)) return false;
                changed.push_back(i);
                if (!direct_only && changed.size() > MOST_CELLS_WRITTEN_DIRECTLY) return false;
            }
        }
        if (changed.empty()) return true;
    }
    std::string& out = direct_bytes_;
    out.clear();
    if (afresh) {
        glyphs_.finish(out);
        out += caps_.sgr0;
        out += caps_.clear_screen;
        glyphs_.forget();
        position_known_ = false;
        style_known_ = false;
        shown_.assign(picture_.size(), PictureCell{0, 0});
        for (std::size_t i = 0; i < picture_.size(); ++i) changed.push_back(i);
    }
    shown_blink_ = video.blink();
    for (const std::size_t i : changed) {
        const PictureCell cell = picture_[i];
        const int y = layout_.origin_row + static_cast<int>(i) / width_;
        const int x = layout_.origin_column + static_cast<int>(i) % width_;
        if (is_last_cell(i) && last_cell_scrolls) {
            shown_[i] = cell;
            continue;
        }
        shown_[i] = cell;
        const TermStyle style = style_of(cell.attr, video.blink(), caps_.depth);
        // ncurses' own picture catches up before ncurses next draws (a cell put there costs
        // more than its bytes to the terminal).
        if (!direct_only) {
            if (curses_behind_.size() != picture_.size()) {
                curses_behind_.assign(picture_.size(), false);
            }
            curses_behind_[i] = true;
        }
        move_to(out, y, x);
        if (!style_known_ || style.bold != style_.bold || style.blink != style_.blink ||
            style.reverse != style_.reverse) {
            glyphs_.finish(out);
            out += caps_.style(style);
            glyphs_.forget();
        } else {
            if (style.fg != style_.fg) out += caps_.foreground_of(style.fg);
            if (style.bg != style_.bg) out += caps_.background_of(style.bg);
        }
        style_ = style;
        style_known_ = true;
        glyphs_.put(out, cell.ch);
        ++at_column_;
        // In the last column the terminal waits to wrap: where it stands then is its own affair.
        if (at_column_ >= columns_) position_known_ = false;
    }
    if (direct_only) {
        const int row = video.cursor_row();
        if (video.cursor_visible() && row < layout_.rows_shown) {
            const int column = layout_.cell_width == 2
                                   ? doubled_column(video, row, video.cursor_column())
                                   : video.cursor_column();
            move_to(out, layout_.origin_row + row,
                    layout_.origin_column + std::min(column, width_ - 1));
            out += caps_.cursor_normal;
            cursor_hidden_ = false;
        } else {
            out += caps_.cursor_invisible;
            cursor_hidden_ = true;
        }
    }
    if (!tty::write_all(out_fd_, out)) output_lost();
    written_directly_ = true;
    return true;
}

void ScreenPresenter::draw_notice(const pc::VideoAdapter& video) {
    werase(stdscr);
    curs_set(0);
    leaveok(stdscr, TRUE);
    const std::vector<std::string> lines =
        size_notice(columns_, rows_, video.columns(), video.rows());
    const int top = std::max(0, (used_rows_ - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = lines[i].substr(0, static_cast<std::size_t>(used_columns_));
        const int left = std::max(0, (used_columns_ - static_cast<int>(text.size())) / 2);
        mvwaddstr(stdscr, top + static_cast<int>(i), left, text.c_str());
    }
}

}  // namespace nb::host
