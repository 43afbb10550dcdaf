// The game in the terminal it was started from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/front_ends.hpp"
#include "hosts/terminal/locale_choice.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "session/program_messages.hpp"
#include "session/real_clock.hpp"
#include "session/stop_signals.hpp"
#include "text/utf8.hpp"
#include "times/turn_times.hpp"

namespace nb::app {

bool terminal_built() {
    return true;
}

namespace {

int play_in_terminal(const host::HostOptions& options, std::vector<Text> arguments) {
    host::choose_terminal_locale(options.utf8);
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    std::unique_ptr<times::TimesFile> times_file;
    if (!open_times(options, times_file)) return 1;
    const char* term_variable = std::getenv("TERM");
    const std::string term = term_variable == nullptr ? "" : term_variable;
    host::TerminalHost host(STDIN_FILENO, STDOUT_FILENO, term, sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    host::RealClock clock;
    const times::TimesKept kept(host.session(), clock, times_file.get());
    int exit_code = host.run(std::move(arguments));
    if (const std::string lines = help_lines(options); !lines.empty()) {
        exit_code = write_standard_output(lines, exit_code);
    }
    exit_code = report_no_sound(options, sound, exit_code);
    // Without its entry the terminal is taken for one that can neither place the cursor nor
    // report the mouse, so the game stops at once; this says why.
    if (term.empty()) {
        host::program_message("TERM is not set; set it to the terminal's type to play");
    } else if (!host.terminal_known()) {
        host::program_message("terminfo does not know TERM \"" + host::printable(term) +
                              "\"; set TERM to the terminal's type to play");
    } else if (!host.terminal_reports_mouse()) {
        host::program_message("terminal type \"" + host::printable(term) +
                              "\" reports no mouse; try TERM=xterm-256color");
    }
    exit_code = report_recording(sound, exit_code);
    return report_times(times_file.get(), exit_code);
}

}  // namespace

int run_in_terminal(const host::HostOptions& options, std::vector<Text> arguments) {
    // The sound, the recording, the times and the terminal have all ended here: a stop that came
    // since the game ended still decides the exit code.
    return host::stop_signals::exit_code_at_end(play_in_terminal(options, std::move(arguments)));
}

}  // namespace nb::app
