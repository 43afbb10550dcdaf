// Which front end a start gets on Windows, and the game in the console it was started from.
#include "app/front_ends.hpp"
#include "hosts/console/console_host.hpp"
#include "session/real_clock.hpp"
#include "session/stop_signals.hpp"
#include "times/turn_times.hpp"

namespace nb::app {

namespace {

int play_in_console(const host::HostOptions& options, std::vector<Text> arguments) {
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    std::unique_ptr<times::TimesFile> times_file;
    if (!open_times(options, times_file)) return 1;
    host::ConsoleHost host(sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    host::RealClock clock;
    const times::TimesKept kept(host.session(), clock, times_file.get());
    int exit_code = host.run(std::move(arguments));
    if (const std::string lines = help_lines(options); !lines.empty()) {
        host::ConsoleHost::write_console(lines);
    }
    exit_code = report_no_sound(options, sound, exit_code);
    exit_code = report_recording(sound, exit_code);
    return report_times(times_file.get(), exit_code);
}

}  // namespace

int run_chosen_front_end(const host::HostOptions& options, std::vector<Text> arguments) {
    // The window when asked for; the console when standard input and output are one (a start
    // from a console, a shortcut or Explorer); otherwise plain text.
    if (options.window) return run_in_window(options, std::move(arguments));
    if (!host::ConsoleHost::started_in_console()) return run_plain(options, std::move(arguments));
    // The sound, the recording, the times and the console have all ended here: a stop that came
    // since the game ended still decides the exit code.
    return host::stop_signals::exit_code_at_end(play_in_console(options, std::move(arguments)));
}

}  // namespace nb::app
