// The program's entry point on Linux: takes the Linux program's own options out of the command
// line once and picks the front end that connects the emulated PC to the world.
#pragma once

#include <string>
#include <vector>

namespace nb::app {

// Runs the program with its command line (without the program's name); the exit code. When
// the end has left a thread inside the sound library, the process ends here, with that code.
int run(const std::vector<std::string>& raw_arguments);

}  // namespace nb::app
