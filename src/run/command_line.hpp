// The command line: "/" switches, the "?" argument, and the help screen.
#pragma once

#include <vector>

#include "devices/text.hpp"

namespace nb {

// The arguments as the platform split them, numbered from 1 in the procedures below. The entry
// point sets them before start-up.
void set_arguments(std::vector<Text> arguments);

extern bool help_requested;
// The help screen was written in this run (an invalid switch after a help switch stops first).
extern bool help_shown;

void parse_switches();       // may stop the program with the invalid-switch report
void check_help_argument();  // the first plain argument "?" asks for help
void show_help();
void write_usage();

}  // namespace nb
