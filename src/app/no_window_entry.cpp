// A build without the window front end.
#include <cstdio>

#include "app/front_ends.hpp"

namespace nb::app {

bool window_built() {
    return false;
}

int run_in_window(const host::HostOptions&, std::vector<Text>) {
    std::fputs("numblitz: built without the window host\n", stderr);
    return 1;
}

}  // namespace nb::app
