// Output as plain lines at the terminal's own cursor: the host's own screen while it shows
// (replayed from the PC's journal of it), and the PC's last screen left in the normal screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "hosts/terminal/glyph_set.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "pc/machine.hpp"

namespace nb::host {

// Replays the journal of the host's own screen as terminal output. The terminal's cursor stands
// for a PC cell; puts move it there by line ends (which scroll as the terminal scrolls), cursor
// ups and rights, and a PC scroll moves the rows under it. A PC row wider than the terminal
// wraps onto the lines below it, as the terminal's own output would, so nothing is lost. Colours
// go back to the terminal's own before every line end, so a line that scrolls in shows none of
// them. The start attribute shows in the terminal's default colours.
class PlainLines {
  public:
    PlainLines(const TermCaps& caps, std::uint8_t start_attr, int terminal_columns);

    // The PC cell the terminal's cursor stands for. Its column is taken as unknown, so the next
    // output begins with a carriage return.
    void anchor(int column, int row);
    // The terminal's cursor was moved by someone else to the row it stood on, at some column.
    void forget_column() { column_known_ = false; }
    void set_terminal_columns(int columns) { terminal_columns_ = std::max(columns, 1); }
    void replay(std::span<const pc::ScreenEvent> events, std::string& out);
    // Default colours again, as the terminal was found.
    void finish(std::string& out);

  private:
    // The terminal line (counted from the anchor's) of a PC row's first line.
    int line_of(int row) const;
    void move_to(int column, int row, std::string& out);
    void set_attr(std::uint8_t attr, std::string& out);
    void line_end(std::string& out);

    const TermCaps& caps_;
    std::uint8_t start_attr_;
    int terminal_columns_;
    GlyphWriter glyphs_;
    // Where the terminal's cursor is: a terminal line and column. After output in the last
    // column it waits to wrap (on most terminals): its column is unknown then.
    int line_ = 0;
    int column_ = 0;
    bool column_known_ = false;
    // PC rows to terminal lines: row r starts at line base_ + r + the wrapped lines of the rows
    // above it, which `wrapped_` holds (PC row -> extra lines).
    int base_ = 0;
    std::map<int, int> wrapped_;
    std::uint8_t attr_ = 0;
    bool attr_default_ = true;
};

// The PC's screen as terminal lines: rows from the top to the last one that shows a character,
// each up to its last character, every cell as its glyph, colours as on the terminal (the start
// attribute in default colours), lines ended by CR LF. `doubled` draws the 40-column mode two
// columns to a cell. (The same as plain text: text/screen_text.hpp.)
std::string screen_lines(const pc::VideoAdapter& video, const TermCaps& caps,
                         std::uint8_t start_attr, bool doubled);

}  // namespace nb::host
