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
#include <cwchar>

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

// A change of no more cells than this goes past ncurses.
constexpr std::size_t MOST_CELLS_WRITTEN_DIRECTLY = 32;

std::string cap(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

void put(int row, int column, char32_t ch, attr_t attrs, int pair) {
    std::array<wchar_t, 2> text = {static_cast<wchar_t>(ch), L'\0'};
    cchar_t cell;
    setcchar(&cell, text.data(), attrs, 0, &pair);
    mvwadd_wch(stdscr, row, column, &cell);
}

}  // namespace

ScreenPresenter::ScreenPresenter(const TermCaps& caps, std::string term, int in_fd, int out_fd)
    : caps_(caps), term_(std::move(term)), in_fd_(in_fd), out_fd_(out_fd) {}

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
        screen_ = newterm(term_.c_str(), out_, in_);
        if (screen_ == nullptr) return false;
        set_term(screen_);
        typeahead(-1);  // waiting input must not hold back the picture
        nonl();
        cup_ = cap("cup");
        cub1_ = cap("cub1");
        if (caps_.depth != ColourDepth::none && has_colors()) {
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
    clearok(curscr, TRUE);
}

void ScreenPresenter::resize(int columns, int rows) {
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    if (active_) {
        resizeterm(rows_, columns_);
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
    clearok(curscr, TRUE);
    curs_set(1);  // as the terminal has it: curses then hides it again if need be
    cursor_hidden_ = false;
    send_curses_output();
}

int ScreenPresenter::pair_for(const TermStyle& style) {
    if (caps_.depth == ColourDepth::none) return 0;
    const auto key = std::make_pair(style.fg, style.bg);
    const auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    const int pair = alloc_pair(style.fg, style.bg);
    pairs_[key] = std::max(pair, 0);
    return std::max(pair, 0);
}

void ScreenPresenter::present(const pc::VideoAdapter& video) {
    if (!active_) return;
    if (!dirty_ && video.generation() == generation_) return;
    generation_ = video.generation();
    const Layout was = layout_;
    layout_ = layout_for(columns_, rows_, video.columns(), video.rows());
    const bool moved = layout_.fits != was.fits || layout_.cell_width != was.cell_width ||
                       layout_.origin_column != was.origin_column ||
                       layout_.origin_row != was.origin_row ||
                       layout_.pc_columns != was.pc_columns || layout_.rows_shown != was.rows_shown;
    const bool afresh = dirty_ || moved || video.blink() != shown_blink_;
    dirty_ = false;
    if (!afresh && layout_.fits && write_changes(video)) return;
    hand_back_to_curses();
    if (layout_.fits) {
        draw(video, afresh);
    } else {
        draw_notice(video);
    }
    wnoutrefresh(stdscr);
    doupdate();
    send_curses_output();
}

void ScreenPresenter::draw(const pc::VideoAdapter& video, bool afresh) {
    const auto cells = static_cast<std::size_t>(layout_.rows_shown * video.columns());
    if (afresh || shown_.size() != cells) {
        werase(stdscr);
        shown_.assign(cells, pc::Cell{});
        afresh = true;
    }
    shown_blink_ = video.blink();
    const bool doubled = layout_.cell_width == 2;
    for (int r = 0; r < layout_.rows_shown; ++r) {
        const int y = layout_.origin_row + r;
        for (int c = 0; c < video.columns(); ++c) {
            const pc::Cell cell = video.cell(c, r);
            pc::Cell& shown = shown_[static_cast<std::size_t>(r * video.columns() + c)];
            if (!afresh && cell == shown) continue;
            shown = cell;
            const TermStyle style = style_of(cell.attr, video.blink(), caps_.depth);
            const attr_t attrs = attributes_of(style);
            const int pair = pair_for(style);
            const int x = layout_.origin_column + c * layout_.cell_width;
            if (!doubled) {
                put(y, x, single_glyph(cell.ch), attrs, pair);
                continue;
            }
            const DoubledGlyph g = doubled_glyph(cell.ch);
            put(y, x, g.first, attrs, pair);
            if (g.second != 0) put(y, x + 1, g.second, attrs, pair);
        }
    }
    const int cursor_x = layout_.origin_column + video.cursor_column() * layout_.cell_width;
    const int cursor_y = layout_.origin_row + video.cursor_row();
    if (video.cursor_visible() && video.cursor_row() < layout_.rows_shown) {
        curs_set(1);
        wmove(stdscr, cursor_y, cursor_x);
        leaveok(stdscr, FALSE);
    } else {
        curs_set(0);
        leaveok(stdscr, TRUE);
    }
    cursor_hidden_ = !video.cursor_visible() || video.cursor_row() >= layout_.rows_shown;
}

void ScreenPresenter::hand_back_to_curses() {
    position_known_ = false;
    style_known_ = false;
    if (!written_directly_) return;
    written_directly_ = false;
    // ncurses believes the attributes are off and its picture is what it last drew.
    if (!tty::write_all(out_fd_, caps_.sgr0)) output_lost();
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

void ScreenPresenter::put_text(std::string& out, char32_t ch) {
    append_utf8(out, ch);
    const int width = wcwidth(static_cast<wchar_t>(ch));
    at_column_ += std::max(width, 1);
    // In the last column the terminal waits to wrap: where it stands then is its own affair.
    if (width < 1 || at_column_ >= columns_) position_known_ = false;
}

bool ScreenPresenter::write_changes(const pc::VideoAdapter& video) {
    const auto cells = static_cast<std::size_t>(layout_.rows_shown * video.columns());
    if (!cursor_hidden_ || video.cursor_visible() || cup_.empty() || shown_.size() != cells) {
        return false;
    }
    std::vector<std::pair<int, int>> changed;  // PC row, column
    for (int r = 0; r < layout_.rows_shown; ++r) {
        for (int c = 0; c < video.columns(); ++c) {
            if (video.cell(c, r) == shown_[static_cast<std::size_t>(r * video.columns() + c)]) {
                continue;
            }
            // The terminal's last cell would scroll the screen on some terminals: ncurses
            // knows how to fill it.
            const int right = layout_.origin_column + (c + 1) * layout_.cell_width - 1;
            if (layout_.origin_row + r == rows_ - 1 && right >= columns_ - 1) return false;
            changed.emplace_back(r, c);
            if (changed.size() > MOST_CELLS_WRITTEN_DIRECTLY) return false;
        }
    }
    if (changed.empty()) return true;
    std::string out;
    const bool doubled = layout_.cell_width == 2;
    for (const auto& [r, c] : changed) {
        const pc::Cell cell = video.cell(c, r);
        shown_[static_cast<std::size_t>(r * video.columns() + c)] = cell;
        const TermStyle style = style_of(cell.attr, video.blink(), caps_.depth);
        const int y = layout_.origin_row + r;
        const int x = layout_.origin_column + c * layout_.cell_width;
        // ncurses' own picture keeps up, for the next time it draws.
        const attr_t attrs = attributes_of(style);
        const int pair = pair_for(style);
        move_to(out, y, x);
        if (!style_known_ || style.bold != style_.bold || style.blink != style_.blink ||
            style.reverse != style_.reverse) {
            out += caps_.style(style);
        } else {
            if (style.fg != style_.fg && style.fg >= 0 && style.fg < 256) {
                out += caps_.foreground[static_cast<std::size_t>(style.fg)];
            }
            if (style.bg != style_.bg && style.bg >= 0 && style.bg < 256) {
                out += caps_.background[static_cast<std::size_t>(style.bg)];
            }
        }
        style_ = style;
        style_known_ = true;
        if (!doubled) {
            put(y, x, single_glyph(cell.ch), attrs, pair);
            put_text(out, single_glyph(cell.ch));
            continue;
        }
        const DoubledGlyph g = doubled_glyph(cell.ch);
        put(y, x, g.first, attrs, pair);
        put_text(out, g.first);
        if (g.second != 0) {
            put(y, x + 1, g.second, attrs, pair);
            put_text(out, g.second);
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
    const int need_columns = video.columns();
    const int need_rows = std::min(video.rows(), SMALLEST_ROWS);
    const std::array<std::string, 3> lines = {
        "Please enlarge the terminal",
        "to at least " + std::to_string(need_columns) + " x " + std::to_string(need_rows) + ".",
        "Now " + std::to_string(columns_) + " x " + std::to_string(rows_) + ".",
    };
    const int top = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = lines[i].substr(0, static_cast<std::size_t>(columns_));
        const int left = std::max(0, (columns_ - static_cast<int>(text.size())) / 2);
        mvwaddstr(stdscr, top + static_cast<int>(i), left, text.c_str());
    }
}

}  // namespace nb::host
