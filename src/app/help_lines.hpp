// What --help prints after the game's help screen: the keys and the program's options on its
// system, as plain lines. The game's own help screen (/?) stays as the PC showed it.
#pragma once

#include <cstdint>
#include <string>

namespace nb::host {

enum class HelpFor : std::uint8_t { linux_program, windows_program };

// An empty line, then one line for each key and each option of that system's program, each
// ending in a line feed.
std::string help_lines_for(HelpFor program);
// This system's (help_lines_posix.cpp, help_lines_win32.cpp).
std::string system_help_lines();

}  // namespace nb::host
