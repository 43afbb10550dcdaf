// The game in a desktop window; the reports and the farewell go to standard output.
#include <cstdio>

#include "app/front_ends.hpp"
#include "hosts/window/window_host.hpp"
#include "session/program_messages.hpp"
#include "session/real_clock.hpp"
#include "session/stop_signals.hpp"
#include "times/turn_times.hpp"

namespace nb::app {

bool window_built() {
    return true;
}

namespace {

int play_in_window(const host::HostOptions& options, std::vector<Text> arguments) {
    std::string error;
    const host::SdlLibrary* sdl = host::sdl_library(error);
    if (sdl == nullptr) {
        host::program_message("the window needs SDL2: " + error);
        return 1;
    }
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    std::unique_ptr<times::TimesFile> times_file;
    if (!open_times(options, times_file)) return 1;
    host::WindowOptions window;
    window.full_screen = options.full_screen;
    host::WindowHost host(*sdl, window, sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    std::string report;
    host::RealClock clock;
    const times::TimesKept kept(host.session(), clock, times_file.get());
    // After the session: what the host's own screen showed, then the reports.
    const auto end = [&](const std::string& shown, int exit_code) {
        exit_code = write_standard_output(shown + help_lines(options), exit_code);
        exit_code = report_no_sound(options, sound, exit_code);
        exit_code = report_recording(sound, exit_code);
        return report_times(times_file.get(), exit_code);
    };
    host.end_after_lost_display([&end](int exit_code) { return end("", exit_code); });
    const int exit_code = host.run(std::move(arguments), report, error);
    if (!error.empty()) {
        host::program_message(error);
        return exit_code;
    }
    return end(report, exit_code);
}

}  // namespace

int run_in_window(const host::HostOptions& options, std::vector<Text> arguments) {
    // The window, the sound, the recording and the times have all ended here: a stop that came
    // since the game ended (during the farewell, say) still decides the exit code.
    return host::stop_signals::exit_code_at_end(play_in_window(options, std::move(arguments)));
}

}  // namespace nb::app
