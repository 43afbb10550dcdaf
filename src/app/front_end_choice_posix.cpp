// Which front end a start gets on Linux.
#include <unistd.h>

#include <cstdlib>

#include "app/front_ends.hpp"

namespace nb::app {

namespace {

bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int run_chosen_front_end(const host::HostOptions& options, std::vector<Text> arguments) {
    // The window when asked for, or when there is no terminal but a display (a start from the
    // desktop); the terminal when standard input and output are one; otherwise plain text.
    const bool terminal = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
    if (options.window || (!terminal && display_named() && window_built())) {
        return run_in_window(options, std::move(arguments));
    }
    if (terminal && terminal_built()) return run_in_terminal(options, std::move(arguments));
    return run_plain(options, std::move(arguments));
}

}  // namespace nb::app
