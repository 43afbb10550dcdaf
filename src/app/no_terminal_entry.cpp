// A build without the terminal front end: a terminal gets the plain front end's reports.
#include "app/front_ends.hpp"

namespace nb::app {

bool terminal_built() {
    return false;
}

int run_in_terminal(const host::HostOptions& options, std::vector<Text> arguments) {
    return run_plain(options, std::move(arguments));
}

}  // namespace nb::app
