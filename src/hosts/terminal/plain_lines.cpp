/*
 * Turns PC screen contents into terminal bytes appended to a string, in two ways. The replay
 * follows journal events one by one: anchor() ties a PC row to the terminal's current line, then
 * each event becomes a move, an attribute change and a glyph, written only where they differ from
 * the tracked position and colours. That tracking is never read back from the terminal, so the
 * bytes must reach it complete and in order. screen_lines() keeps no such state and walks a
 * finished screen row by row.
 */
#include "hosts/terminal/plain_lines.hpp"

#include "hosts/terminal/cell_mapping.hpp"
#include "text/cp437.hpp"
#include "text/screen_text.hpp"

namespace nb::host {

PlainLines::PlainLines(const TermCaps& caps, std::uint8_t start_attr, int terminal_columns)
    : caps_(caps),
      start_attr_(start_attr),
      terminal_columns_(std::max(terminal_columns, 1)),
      glyphs_(caps) {}

void PlainLines::anchor(int column, int row) {
    line_ = 0;
    // Makes line_of(row) zero: anchored at row 5, base_ is -5, so row 7 is two lines below the
    // cursor.
    base_ = -row;
    wrapped_.clear();
    column_ = column;
    column_known_ = false;
}

int PlainLines::line_of(int row) const {
    int line = base_ + row;
    // Only rows above count. If row 2 takes one extra line, row 3 moves down by one while row 2
    // still starts where it did.
    for (const auto& [r, extra] : wrapped_) {
        if (r < row) line += extra;
    }
    return line;
}

void PlainLines::line_end(std::string& out) {
    // The line that a line end scrolls in takes the current background on most terminals.
    if (!attr_default_) {
        glyphs_.finish(out);
        out += caps_.sgr0;
        glyphs_.forget();
        attr_default_ = true;
    }
    out += "\r\n";
    ++line_;
    column_ = 0;
    column_known_ = true;
}

void PlainLines::move_to(int column, int row, std::string& out) {
    // On an 80-column terminal, PC column 100 gives wrap 1 and column 20 on the row's second line.
    // The row keeps its largest wrap, so going back to its start does not pull the rows below up
    // again.
    const int wrap = column / terminal_columns_;
    if (wrap > 0) {
        int& extra = wrapped_[row];
        extra = std::max(extra, wrap);
    }
    const int line = line_of(row) + wrap;
    column %= terminal_columns_;
    if (line > line_) {
        while (line_ < line) line_end(out);
    } else if (line < line_) {
        out += caps_.up(line_ - line);
        line_ = line;
    }
    if (!column_known_ || column != column_) {
        out += '\r';
        out += caps_.right(column);
        column_ = column;
        column_known_ = true;
    }
}

void PlainLines::set_attr(std::uint8_t attr, std::string& out) {
    const bool to_default = attr == start_attr_;
    // attr_ counts only while attr_default_ is false: a line end resets the colours but leaves
    // attr_ as it was, and the same attribute must then be sent again.
    if (to_default ? attr_default_ : (!attr_default_ && attr == attr_)) return;
    glyphs_.finish(out);
    if (to_default) {
        out += caps_.sgr0;
    } else {
        out += caps_.style(style_of(attr, true, caps_.depth));
    }
    glyphs_.forget();
    attr_ = attr;
    attr_default_ = to_default;
}

void PlainLines::replay(std::span<const pc::ScreenEvent> events, std::string& out) {
    for (const pc::ScreenEvent& e : events) {
        switch (e.kind) {
            case pc::ScreenEvent::Kind::put:
                move_to(e.column, e.row, out);
                set_attr(e.attr, out);
                glyphs_.put(out, single_glyph(e.ch));
                ++column_;
                if (column_ < terminal_columns_) break;
                // At the last column a terminal with "am" and "xenl" waits to wrap (where it
                // stands is then its own affair: the next move starts the line afresh); with "am"
                // alone it is on the next line already; without "am" it stays.
                if (caps_.auto_margins && !caps_.eat_newline) {
                    // Counted here so that a following put at the wrapped column finds the line
                    // reached and sends no second line end.
                    ++line_;
                    column_ = 0;
                } else if (caps_.auto_margins) {
                    column_known_ = false;
                } else {
                    column_ = terminal_columns_ - 1;
                }
                break;
            case pc::ScreenEvent::Kind::scroll:
                // The rows moved up under the terminal's cursor, as the terminal's own rows do
                // when a line end scrolls it: the row that stood on a line is further up now.
                if (e.lines > 0 && e.row == 0) {
                    std::map<int, int> moved;
                    for (const auto& [r, extra] : wrapped_) {
                        if (r < e.lines) {
                            // A row that leaves the top takes its wrapped lines into base_, so the
                            // remaining rows keep their terminal lines. With one extra line on row
                            // 0, a scroll by one adds 2 to base_: old row 3, now row 2, gives the
                            // same line.
                            base_ += extra;
                        } else {
                            moved[r - e.lines] = extra;
                        }
                    }
                    wrapped_ = std::move(moved);
                    base_ += e.lines;
                }
                break;
            case pc::ScreenEvent::Kind::cursor:
                move_to(e.column, e.row, out);
                break;
        }
    }
}

void PlainLines::finish(std::string& out) {
    glyphs_.finish(out);
    if (!attr_default_) out += caps_.sgr0;
    attr_default_ = true;
}

std::string screen_lines(const pc::VideoAdapter& video, const TermCaps& caps,
                         std::uint8_t start_attr, bool doubled) {
    // Stays -1 on a blank screen, which gives an empty string. Blank rows above the last used one
    // still get their line end.
    int last_row = -1;
    for (int r = 0; r < video.rows(); ++r) {
        for (int c = 0; c < video.columns(); ++c) {
            if (!blank_code(video.cell(c, r).ch)) last_row = r;
        }
    }
    GlyphWriter glyphs(caps);
    std::string out;
    for (int r = 0; r <= last_row; ++r) {
        int last_column = -1;
        for (int c = 0; c < video.columns(); ++c) {
            if (!blank_code(video.cell(c, r).ch)) last_column = c;
        }
        // The doubled row ends where its last character stands.
        const std::vector<char32_t> wide =
            doubled ? doubled_row(video, r) : std::vector<char32_t>{};
        int end = last_column + 1;
        if (doubled) {
            // A last character in column 4 gives 10 at first; trailing blanks of the doubled row
            // are then cut.
            end = (last_column + 1) * 2;
            while (end > 0 && wide[static_cast<std::size_t>(end - 1)] == U' ') --end;
        }
        bool styled = false;
        // Matches no attribute, so the first cell of each row sets its style.
        int current_attr = -1;
        for (int x = 0; x < end; ++x) {
            const int c = doubled ? x / 2 : x;
            const pc::Cell cell = video.cell(c, r);
            if (cell.attr != current_attr) {
                glyphs.finish(out);
                out += cell.attr == start_attr
                           ? caps.sgr0
                           : caps.style(style_of(cell.attr, video.blink(), caps.depth));
                glyphs.forget();
                current_attr = cell.attr;
                styled = cell.attr != start_attr;
            }
            glyphs.put(out, doubled ? wide[static_cast<std::size_t>(x)] : single_glyph(cell.ch));
        }
        glyphs.finish(out);
        if (styled) out += caps.sgr0;
        glyphs.forget();
        out += "\r\n";
    }
    return out;
}

}  // namespace nb::host
