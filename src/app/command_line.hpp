// The program's arguments as the system keeps its command line: on Windows in UTF-16, so that
// any file name typed reaches the program as it was typed (as UTF-8).
#pragma once

#include <string>
#include <vector>

namespace nb::app {

// The arguments after the program's name.
std::vector<std::string> command_line_arguments();

}  // namespace nb::app
