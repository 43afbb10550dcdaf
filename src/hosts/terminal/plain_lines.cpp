#include "hosts/terminal/plain_lines.hpp"

#include "hosts/common/cp437.hpp"
#include "hosts/terminal/cell_mapping.hpp"

namespace nb::host {

namespace {

bool blank(std::uint8_t code) {
    return code == 0 || code == ' ' || code == 0xFF;
}

}  // namespace

PlainLines::PlainLines(const TermCaps& caps, std::uint8_t start_attr, int terminal_columns)
    : caps_(caps), start_attr_(start_attr), terminal_columns_(terminal_columns) {}

void PlainLines::anchor(int column, int row) {
    column_ = column;
    row_ = row;
    column_known_ = false;
}

void PlainLines::move_to(int column, int row, std::string& out) {
    if (row > row_) {
        for (int i = row_; i < row; ++i) out += "\r\n";
        column_ = 0;
        column_known_ = true;
    } else if (row < row_) {
        out += caps_.up(row_ - row);
    }
    row_ = row;
    if (!column_known_ || column != column_) {
        out += '\r';
        out += caps_.right(column);
        column_ = column;
        column_known_ = true;
    }
}

void PlainLines::set_attr(std::uint8_t attr, std::string& out) {
    const bool to_default = attr == start_attr_;
    if (to_default ? attr_default_ : (!attr_default_ && attr == attr_)) return;
    if (to_default) {
        out += caps_.sgr0;
    } else {
        out += caps_.style(style_of(attr, true, caps_.depth));
    }
    attr_ = attr;
    attr_default_ = to_default;
}

void PlainLines::replay(std::span<const pc::ScreenEvent> events, std::string& out) {
    for (const pc::ScreenEvent& e : events) {
        switch (e.kind) {
            case pc::ScreenEvent::Kind::put:
                move_to(e.column, e.row, out);
                set_attr(e.attr, out);
                append_utf8(out, single_glyph(e.ch));
                ++column_;
                // At the terminal's last column the cursor waits to wrap: where it stands
                // then is the terminal's affair, so the next move starts the line afresh.
                if (column_ >= terminal_columns_) column_known_ = false;
                break;
            case pc::ScreenEvent::Kind::scroll:
                // The rows moved up under the terminal's cursor, as the terminal's own rows do
                // when a line end scrolls it.
                if (e.lines > 0 && e.row <= row_ && row_ <= e.bottom) row_ -= e.lines;
                break;
            case pc::ScreenEvent::Kind::cursor:
                move_to(e.column, e.row, out);
                break;
        }
    }
}

void PlainLines::finish(std::string& out) {
    if (!attr_default_) out += caps_.sgr0;
    attr_default_ = true;
}

std::string screen_lines(const pc::VideoAdapter& video, const TermCaps* caps,
                         std::uint8_t start_attr, bool doubled) {
    int last_row = -1;
    for (int r = 0; r < video.rows(); ++r) {
        for (int c = 0; c < video.columns(); ++c) {
            if (!blank(video.cell(c, r).ch)) last_row = r;
        }
    }
    std::string out;
    for (int r = 0; r <= last_row; ++r) {
        int last_column = -1;
        for (int c = 0; c < video.columns(); ++c) {
            if (!blank(video.cell(c, r).ch)) last_column = c;
        }
        bool styled = false;
        int current_attr = -1;
        for (int c = 0; c <= last_column; ++c) {
            const pc::Cell cell = video.cell(c, r);
            if (caps != nullptr && cell.attr != current_attr) {
                out += cell.attr == start_attr
                           ? caps->sgr0
                           : caps->style(style_of(cell.attr, video.blink(), caps->depth));
                current_attr = cell.attr;
                styled = cell.attr != start_attr;
            }
            if (doubled) {
                const DoubledGlyph g = doubled_glyph(cell.ch);
                append_utf8(out, g.first);
                if (g.second != 0) append_utf8(out, g.second);
            } else {
                append_utf8(out, single_glyph(cell.ch));
            }
        }
        if (caps != nullptr) {
            if (styled) out += caps->sgr0;
            out += "\r\n";
        } else {
            out += '\n';
        }
    }
    return out;
}

}  // namespace nb::host
