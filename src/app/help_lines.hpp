// What --help prints after the game's help screen: the keys and the program's options on this
// system (help_lines_posix.cpp, help_lines_win32.cpp), as plain lines. The game's own help
// screen (/?) stays as the PC showed it.
#pragma once

#include <string>

namespace nb::host {

// An empty line, then one line for each key and each option, each ending in a line feed.
std::string system_help_lines();

}  // namespace nb::host
