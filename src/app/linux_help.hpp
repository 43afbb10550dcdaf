// What --help prints after the game's help screen: the keys and the Linux program's options,
// as plain lines. The game's own help screen (/?) stays as the PC showed it.
#pragma once

#include <string>

namespace nb::host {

// An empty line, then one line for each key and each option, each ending in a line feed.
std::string linux_help_lines();

}  // namespace nb::host
