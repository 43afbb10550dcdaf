/*
 * Keeps the text screen as one byte array of character and attribute pairs, which cell calls and
 * segment:offset access both reach. Drawing state changes raise a generation counter and stamp it
 * on the rows they touch, so presenters can find stale rows by comparing numbers. The mode decides
 * the column count and the segment, and through them where a cell lies in memory.
 */
#include "pc/video.hpp"

#include <algorithm>
#include <atomic>

namespace nb::pc {

std::uint64_t VideoAdapter::Identity::next() {
    // The atomic increment gives two adapters built on different threads different numbers; the
    // first one is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

VideoAdapter::VideoAdapter() {
    set_mode(MODE_80X25_COLOUR);
}

void VideoAdapter::change_rows(int first, int last) {
    // One call counts one generation however many rows it covers, so scrolling 25 rows gives all
    // of them the same stamp.
    ++generation_;
    first = std::max(first, 0);
    last = std::min(last, MEMORY_ROWS - 1);
    for (int row = first; row <= last; ++row) {
        row_generations_[static_cast<std::size_t>(row)] = generation_;
    }
}

void VideoAdapter::set_mode(std::uint8_t mode) {
    // Any other mode number falls back to 80 x 25 colour, so mode_ only ever holds one of the
    // three known modes.
    mode_ = (mode == MODE_40X25_COLOUR || mode == MODE_80X25_MONO)
                ? mode
                : std::uint8_t{MODE_80X25_COLOUR};
    rows_ = 25;
    // Clears all 32 KiB, including the cells beyond the visible rows.
    for (std::size_t i = 0; i + 1 < memory_.size(); i += 2) {
        memory_[i] = ' ';
        memory_[i + 1] = ATTR_NORMAL;
    }
    cursor_column_ = 0;
    cursor_row_ = 0;
    // The mode's default underline cursor: lines 6-7 of an 8-line colour cell, 11-12 of the
    // 14-line monochrome cell.
    if (mode_ == MODE_80X25_MONO) {
        cursor_start_ = 11;
        cursor_end_ = 12;
    } else {
        cursor_start_ = 6;
        cursor_end_ = 7;
    }
    blink_ = true;
    change_all_rows();
}

void VideoAdapter::set_rows(int rows) {
    // As many rows as fit whole in memory: 16384 cells give 204 rows at 80 columns and 409 at 40,
    // so offset_of stays in bounds for every visible cell.
    const int most = static_cast<int>(VIDEO_MEMORY_BYTES / 2) / columns();
    rows_ = std::clamp(rows, 1, most);
    change_all_rows();
}

void VideoAdapter::set_cell(int column, int row, Cell value) {
    if (column < 0 || column >= columns() || row < 0 || row >= rows_) return;
    const std::size_t at = offset_of(column, row);
    memory_[at] = value.ch;
    memory_[at + 1] = value.attr;
    change_row(row);
}

void VideoAdapter::set_char(int column, int row, std::uint8_t ch) {
    if (column < 0 || column >= columns() || row < 0 || row >= rows_) return;
    memory_[offset_of(column, row)] = ch;
    change_row(row);
}

void VideoAdapter::scroll_up(int left, int top, int right, int bottom, int lines,
                             std::uint8_t attr) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, columns() - 1);
    bottom = std::min(bottom, rows_ - 1);
    if (left > right || top > bottom) return;
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) lines = height;
    // Going from the top down, each source row lies below its target and is read before it is
    // overwritten. With rows 0-24 and one line, row 24 would come from row 25 and is blanked
    // instead.
    for (int row = top; row <= bottom; ++row) {
        const int from = row + lines;
        for (int column = left; column <= right; ++column) {
            const Cell value = from <= bottom ? cell(column, from) : Cell{' ', attr};
            const std::size_t at = offset_of(column, row);
            memory_[at] = value.ch;
            memory_[at + 1] = value.attr;
        }
    }
    change_rows(top, bottom);
}

std::uint8_t VideoAdapter::read_byte(std::uint16_t segment, std::uint16_t offset) const {
    if (!mapped(segment) || offset >= memory_.size()) return 0xFF;
    return memory_[offset];
}

void VideoAdapter::write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    if (!mapped(segment) || offset >= memory_.size()) return;
    memory_[offset] = value;
    // Two bytes to a cell: at 80 columns offset 3999 is cell 1999, row 24. At 40 columns the last
    // offset gives row 409, the last entry of row_generations_.
    change_row(offset / 2 / columns());
}

void VideoAdapter::set_cursor(int column, int row) {
    const int was = cursor_row_;
    cursor_column_ = std::clamp(column, 0, columns() - 1);
    cursor_row_ = std::clamp(row, 0, rows_ - 1);
    ++generation_;
    // The row left and the row entered share one generation; both need redrawing, one to lose the
    // cursor and one to gain it.
    row_generations_[static_cast<std::size_t>(was)] = generation_;
    row_generations_[static_cast<std::size_t>(cursor_row_)] = generation_;
}

void VideoAdapter::set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    cursor_start_ = start;
    cursor_end_ = end;
    change_row(cursor_row_);
}

void VideoAdapter::set_blink(bool on) {
    // An unchanged setting must not mark every row as changed.
    if (on == blink_) return;
    blink_ = on;
    change_all_rows();
}

}  // namespace nb::pc
