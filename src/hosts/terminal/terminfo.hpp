// What the terminal's terminfo entry says, read once at start-up into plain strings, so that no
// other file needs the terminfo headers (their macros name half the alphabet). The strings with
// parameters (cursor moves, colours) are built from the entry's when first asked for: a game
// uses a few dozen of the hundreds there are.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "hosts/terminal/cell_mapping.hpp"
#include "hosts/terminal/input_decoder.hpp"

namespace nb::host {

struct TermCaps {
    bool known = false;              // the entry was found
    bool cursor_addressing = false;  // "cup": full-screen presentation is possible
    bool mouse = false;              // "kmous": the terminal reports the mouse
    ColourDepth depth = ColourDepth::none;
    // Output is UTF-8: the locale's character set is (see locale_choice.hpp). Otherwise only
    // ASCII and the line-drawing set below are written.
    bool utf8 = true;
    // The line-drawing set ("acsc"): for each VT100 special graphics letter the character that
    // shows it between "smacs" and "rmacs", 0 where the terminal has none.
    std::array<char, 128> acs{};
    std::string enter_line_drawing;  // "smacs"
    std::string exit_line_drawing;   // "rmacs"
    bool alternate_screen = false;   // "smcup": full-screen output leaves the normal screen alone
    bool auto_margins = false;       // "am": output wraps at the last column
    bool eat_newline = false;        // "xenl": it waits at the last column until more comes

    std::string sgr0;  // all attributes off, default colours
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string bell;
    std::string cursor_normal;        // "cnorm"
    std::string cursor_invisible;     // "civis"
    std::string enter_alternate;      // "smcup"
    std::string exit_alternate;       // "rmcup"
    std::string clear_screen;         // "clear"
    std::string enable_line_drawing;  // "enacs": makes "smacs" select the line-drawing set
    std::string auto_margins_off;     // "rmam"
    std::string auto_margins_on;      // "smam"
    std::string cursor_up1;
    std::string cursor_right1;
    std::string cursor_left1;  // "cub1"
    // The entry's strings with parameters, as they stand in it.
    std::string cursor_to_cell;     // "cup": row, column
    std::string cursor_up_by;       // "cuu": rows
    std::string cursor_right_by;    // "cuf": columns
    std::string foreground_number;  // "setaf": a colour number below `colours`
    std::string background_number;  // "setab"
    int colours = 0;              // palette entries "setaf" takes (none for a direct-colour entry)
    std::vector<KeyString> keys;  // the entry's strings of the extended keys

    // Built when first asked for (up, right, foreground_of, background_of), kept for the next
    // time; an entry set beforehand is taken as it stands. Index n: up n rows, right n columns,
    // colour number n.
    mutable std::vector<std::string> cursor_up_n;
    mutable std::vector<std::string> cursor_right_n;
    mutable std::array<std::string, 256> foreground;
    mutable std::array<std::string, 256> background;

    std::string up(int n) const;
    std::string right(int n) const;
    // The cursor to a cell, 0-based; empty where the entry cannot place it.
    std::string move_to(int row, int column) const;
    // A colour of a TermStyle as foreground or background: a palette entry or 24-bit colour.
    std::string foreground_of(int colour) const;
    std::string background_of(int colour) const;
    // Attributes off, then what `style` asks for.
    std::string style(const TermStyle& style) const;
};

// The terminfo entry of `term`, for the terminal on `fd`; an unknown one gives a TermCaps with
// known = false and no strings (plain text only).
TermCaps load_term_caps(const std::string& term, int fd);

}  // namespace nb::host
