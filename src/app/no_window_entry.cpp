// A build without the window front end.
#include <cstdio>

#include "app/front_ends.hpp"
#include "session/program_messages.hpp"

namespace nb::app {

bool window_built() {
    return false;
}

int run_in_window(const host::HostOptions&, std::vector<Text>) {
    host::program_message("built without the window host");
    return 1;
}

}  // namespace nb::app
