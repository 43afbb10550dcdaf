// The host's own options, as getopt_long takes them, out of the argument list before the
// program reads its command line: an option's value is written after "=" or as the next word
// (`--times=FILE`, `--times FILE`); an option that takes none refuses one (`--window=1`).
// Everything else, unknown "--" words included, stays for the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::host {

struct HostOptions {
    bool help = false;                         // --help (also "/?" for the program)
    bool version = false;                      // --version
    bool sound = true;                         // --no-sound turns it off
    bool sound_asked = false;                  // --sound: a device that does not open is an error
    std::string record_sound;                  // --record-sound FILE
    std::string times;                         // --times FILE
    std::optional<std::uint32_t> free_memory;  // --free-memory BYTES
    bool utf8 = false;                         // --utf8: UTF-8 output whatever the locale says
    bool window = false;                       // --window, or --fullscreen
    bool full_screen = false;                  // --fullscreen
    std::vector<std::string> program_arguments;
    std::string error;  // what was wrong, if anything
};

// `--help` asks for the program's help screen and so becomes "/?" where it stood. Of `--sound`
// and `--no-sound` the last one counts. A file named for output that could never take it (a
// FIFO, a directory, a device), or one file named for both the recording and the times, is an
// error.
HostOptions parse_host_options(const std::vector<std::string>& arguments);

}  // namespace nb::host
