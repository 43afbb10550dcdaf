// What the terminal's terminfo entry says, read once at start-up into plain strings, so that no
// other file needs the terminfo headers (their macros name half the alphabet).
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
    std::string cursor_normal;     // "cnorm"
    std::string cursor_invisible;  // "civis"
    std::string exit_alternate;    // "rmcup"
    std::string clear_screen;      // "clear"
    std::string cursor_up1;
    std::string cursor_right1;
    std::vector<std::string> cursor_up_n;     // index n: up n rows ("cuu"), where the entry has it
    std::vector<std::string> cursor_right_n;  // index n: right n columns ("cuf")
    std::array<std::string, 256> foreground;  // "setaf" with each colour number below "colors"
    std::array<std::string, 256> background;  // "setab"
    std::vector<KeyString> keys;              // the entry's strings of the extended keys

    std::string up(int n) const;
    std::string right(int n) const;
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
