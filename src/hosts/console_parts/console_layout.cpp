/*
 * Centres the PC's screen in the console window and turns the journal of the host's own screen
 * into plain console text. console_layout decides whether the window is large enough and where the
 * picture starts; console_pc_cell uses that result to map a window cell back. ConsoleLines keeps
 * its row and column between replay calls, so each batch of events goes on where the last one
 * stopped.
 */
#include "hosts/console_parts/console_layout.hpp"

#include <algorithm>

#include "text/cp437.hpp"

namespace nb::host {

ConsoleLayout console_layout(int window_columns, int window_rows, int pc_columns, int pc_rows) {
    ConsoleLayout l;
    l.pc_columns = pc_columns;
    l.rows_shown = std::min(pc_rows, window_rows);
    // An 80 x 25 screen in a 120 x 24 window shows 24 rows, which fits, with its origin at column
    // 20 and row 0.
    l.fits =
        window_columns >= pc_columns && l.rows_shown >= std::min(pc_rows, CONSOLE_SMALLEST_ROWS);
    if (!l.fits) return l;
    l.origin_column = (window_columns - pc_columns) / 2;
    l.origin_row = (window_rows - l.rows_shown) / 2;
    return l;
}

pc::CellPosition console_pc_cell(const ConsoleLayout& layout, int window_column, int window_row) {
    return {std::clamp(window_column - layout.origin_column, 0, layout.pc_columns - 1),
            std::clamp(window_row - layout.origin_row, 0, layout.rows_shown - 1)};
}

std::string console_size_notice(int window_columns, int window_rows, int pc_columns) {
    return "NUMBLITZ needs a window of " + std::to_string(pc_columns) + " x " +
           std::to_string(CONSOLE_SMALLEST_ROWS) + "; this one is " +
           std::to_string(window_columns) + " x " + std::to_string(window_rows);
}

void ConsoleLines::move_to(int column, int row, std::string& out) {
    if (row > row_) {
        for (; row_ < row; ++row_) out += "\r\n";
        column_ = 0;
    }
    if (column < column_) {
        out += '\r';
        column_ = 0;
    }
    for (; column_ < column; ++column_) out += ' ';
}

void ConsoleLines::replay(std::span<const pc::ScreenEvent> events, std::string& out) {
    for (const pc::ScreenEvent& e : events) {
        switch (e.kind) {
            case pc::ScreenEvent::Kind::put:
                move_to(e.column, e.row, out);
                append_utf8(out, e.ch == 0 ? U' ' : cp437_to_unicode(e.ch));
                ++column_;
                break;
            case pc::ScreenEvent::Kind::cursor:
                // A line end moves the cursor down: the console's does so now. Its column waits
                // for the next character.
                if (e.row > row_) move_to(0, e.row, out);
                break;
            // With the cursor on row 24, a scroll by 1 makes row_ 23, so the next character on row
            // 24 still gets its line end.
            case pc::ScreenEvent::Kind::scroll:
                // The rows under the cursor move up with the screen's.
                if (e.lines > 0) row_ -= e.lines;
                break;
        }
    }
}

}  // namespace nb::host
