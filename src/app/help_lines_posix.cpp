/*
 * Gives the Linux program's help lines, taken from the shared table.
 */
#include "app/help_lines.hpp"

namespace nb::host {

std::string system_help_lines() {
    return help_lines_for(HelpFor::linux_program);
}

}  // namespace nb::host
