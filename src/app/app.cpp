#include "app/app.hpp"
#include "session/program_messages.hpp"

#include <unistd.h>

#include <cstdio>

#include "app/front_ends.hpp"
#include "app/options.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "run/banner.hpp"
#include "text/cp437.hpp"

namespace nb::app {

namespace {

// The process's end, once the program's own is done: its files written and closed, its
// messages out. A thread left inside the sound library (a device's opener that a sound server
// never answered) would otherwise see the static destructors and exit handlers, the libraries'
// own among them, run beside it: the process ends here without them.
int ended(int exit_code) {
    if (!host::sound_left_running()) return exit_code;
    std::fflush(stdout);
    ::_exit(exit_code);
}

int run_front_end(const std::vector<std::string>& raw_arguments) {
    const host::HostOptions options = host::parse_host_options(raw_arguments);
    if (!options.error.empty()) {
        host::program_message(options.error);
        return 2;
    }
    if (options.version) {
        return write_standard_output(PROGRAM_NAME + " " + PROGRAM_VERSION + "\n", 0);
    }
    // Arguments are shown as typed where code page 437 has their characters, and as its stand-in
    // character elsewhere.
    std::vector<Text> arguments;
    for (const std::string& a : options.program_arguments) {
        arguments.push_back(host::utf8_to_cp437(a));
    }

    return run_chosen_front_end(options, std::move(arguments));
}

}  // namespace

int run(const std::vector<std::string>& raw_arguments) {
    return ended(run_front_end(raw_arguments));
}

}  // namespace nb::app
