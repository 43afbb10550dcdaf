// The game in a Win32 window; the reports and the farewell go to standard output, where the
// program was started from a console or with its output sent somewhere, and nowhere when it
// has none (a start from the Start menu or Explorer).
#include <windows.h>

#include "app/front_ends.hpp"
#include "hosts/win32_window/win32_window_host.hpp"
#include "session/program_messages.hpp"
#include "session/real_clock.hpp"
#include "session/stop_signals.hpp"
#include "times/turn_times.hpp"

namespace nb::app {

namespace {

bool has_standard_output() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE;
}

int play_in_window(const host::HostOptions& options, std::vector<Text> arguments) {
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    std::unique_ptr<times::TimesFile> times_file;
    if (!open_times(options, times_file)) return 1;
    host::Win32WindowHost host(options.full_screen, sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    host::RealClock clock;
    const times::TimesKept kept(host.session(), clock, times_file.get());
    std::string report;
    std::string error;
    int exit_code = host.run(std::move(arguments), report, error);
    if (!error.empty()) {
        host::program_message(error);
        return exit_code;
    }
    if (has_standard_output()) {
        exit_code = write_standard_output(report + help_lines(options), exit_code);
    }
    exit_code = report_no_sound(options, sound, exit_code);
    exit_code = report_recording(sound, exit_code);
    return report_times(times_file.get(), exit_code);
}

}  // namespace

bool window_built() {
    return true;
}

int run_in_window(const host::HostOptions& options, std::vector<Text> arguments) {
    // The window, the sound, the recording and the times have all ended here: a stop that came
    // since the game ended (during the farewell, say) still decides the exit code.
    return host::stop_signals::exit_code_at_end(play_in_window(options, std::move(arguments)));
}

}  // namespace nb::app
