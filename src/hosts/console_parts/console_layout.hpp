// Where the PC's screen stands in a Windows console's window, and the plain lines the host's
// own screen becomes there. Portable: tested on Linux.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/machine.hpp"

namespace nb::host {

// The PC's screen centred in the console's window, a console cell to a PC cell. The PC's row 25
// is blank on every screen the program shows, so 24 rows are enough: the last PC row is left
// out then.
struct ConsoleLayout {
    bool fits = false;
    int origin_column = 0;  // the window cell of the PC's upper left cell, 0-based
    int origin_row = 0;
    int pc_columns = 80;
    int rows_shown = 25;
};

inline constexpr int CONSOLE_SMALLEST_ROWS = 24;

ConsoleLayout console_layout(int window_columns, int window_rows, int pc_columns, int pc_rows);

// The PC cell under a window cell, clamped onto the PC's screen.
pc::CellPosition console_pc_cell(const ConsoleLayout& layout, int window_column, int window_row);

// The line a window too small for the PC's screen shows instead.
std::string console_size_notice(int window_columns, int window_rows, int pc_columns);

// The journal of the host's own screen as console text (UTF-8) at the console's cursor: line
// ends for rows below, spaces for columns to the right, a carriage return for a column to the
// left; every cell as its code page 437 glyph, colours left out. A PC scroll moves the rows under
// the cursor, as the console's own scrolling does.
class ConsoleLines {
  public:
    void replay(std::span<const pc::ScreenEvent> events, std::string& out);
    // The cursor is at the start of a new line (after a report written by someone else).
    void restart() { row_ = 0, column_ = 0; }

  private:
    void move_to(int column, int row, std::string& out);

    int row_ = 0;  // the PC row and column the console's cursor stands for
    int column_ = 0;
};

}  // namespace nb::host
