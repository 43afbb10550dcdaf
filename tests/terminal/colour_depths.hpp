// The terminal types the end-to-end tests play on, one for each colour depth the program draws
// in: what they set in the program's environment, and how the reports' yellow on black shows.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace nb::test {

struct ColourTerminal {
    const char* name;
    std::map<std::string, std::string> env;  // TERM, and COLORTERM where it says 24-bit
    // Yellow text on black (PC attribute 0x0E) as libvterm shows it: a palette index, 1000 +
    // 0xRRGGBB for 24-bit colour, -1 for the terminal's default.
    int yellow;
    int black;
    bool hides_cursor = true;  // the entry has "civis"
};

// Every entry is one a Debian system has (xterm-16color and xterm-direct come with
// ncurses-term): where one is missing the program meets an unknown TERM, and the tests fail.
inline const std::vector<ColourTerminal>& every_colour_depth() {
    static const std::vector<ColourTerminal> terminals = {
        {"monochrome (xterm-mono)", {{"TERM", "xterm-mono"}}, -1, -1, false},
        {"8 colours (xterm)", {{"TERM", "xterm"}}, 3, 0},
        {"16 colours (xterm-16color)", {{"TERM", "xterm-16color"}}, 11, 0},
        {"256 colours (xterm-256color)", {{"TERM", "xterm-256color"}}, 227, 16},
        {"24-bit by COLORTERM=truecolor",
         {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}},
         1000 + 0xFFFF55,
         1000},
        {"24-bit by COLORTERM=24bit",
         {{"TERM", "xterm"}, {"COLORTERM", "24bit"}},
         1000 + 0xFFFF55,
         1000},
        {"24-bit by the entry (xterm-direct)", {{"TERM", "xterm-direct"}}, 1000 + 0xFFFF55, 1000},
    };
    return terminals;
}

}  // namespace nb::test
