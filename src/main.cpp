// The program's entry point on Linux: takes the host's own options out of the command line and
// picks the host that connects the emulated PC to the world: the window host when a window is
// asked for (or there is no terminal but a display), the terminal host when standard input and
// output are a terminal, otherwise a plain host that prints the reports as text.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/text.hpp"
#include "hosts/common/cp437.hpp"
#include "hosts/common/speaker_output.hpp"
#include "hosts/common/utf8.hpp"
#include "run/banner.hpp"
#include "run/command_line.hpp"

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)
#include "hosts/terminal/host_options.hpp"
#include "hosts/terminal/linux_help.hpp"
#include "hosts/terminal/locale_choice.hpp"
#include "hosts/terminal/plain_host.hpp"
#include "hosts/terminal/terminal_host.hpp"
#include "hosts/terminal/terminfo.hpp"
#endif
#if defined(NUMBLITZ_HAVE_AUDIO_HOST)
#include "hosts/audio/device_opened_aside.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "hosts/audio/wav_recorder.hpp"
#endif
#if defined(NUMBLITZ_HAVE_WINDOW_HOST)
#include "hosts/window/window_host.hpp"
#endif

namespace {

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)

// Standard output written whole and flushed; a failure (a full disk, a closed pipe) is reported
// on standard error, and the exit code then says so.
int write_standard_output(const std::string& text, int exit_code) {
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
        const int error = errno != 0 ? errno : EIO;
        std::fprintf(stderr, "numblitz: cannot write standard output: %s\n", std::strerror(error));
        return 1;
    }
    return exit_code;
}

// The speaker's output and, after its finish, what went wrong writing the recording (when one
// was asked for) and why no sound device opened (when one was tried).
struct Sound {
    std::unique_ptr<nb::host::SpeakerOutput> output;
    std::function<std::string()> recording_error = [] { return std::string(); };
    std::function<std::string()> device_error = [] { return std::string(); };
};

// Sets up where the speaker's sound goes; false, with the reason on standard error, when the
// recording cannot be written.
bool open_sound(const nb::host::HostOptions& options, Sound& sound) {
#if defined(NUMBLITZ_HAVE_AUDIO_HOST)
    using namespace nb::host;
    std::string error;
    const WavRecorder* recording = nullptr;
    const DeviceOpenedAside* device = nullptr;
    sound.output =
        open_speaker_output(options.sound, options.record_sound, error, &recording, &device);
    if (!error.empty()) std::fprintf(stderr, "numblitz: %s\n", error.c_str());
    if (recording != nullptr) sound.recording_error = [recording] { return recording->error(); };
    if (device != nullptr) sound.device_error = [device] { return device->why_not(); };
    return sound.output != nullptr || options.record_sound.empty();
#else
    (void)options;
    (void)sound;
    return true;
#endif
}

// After the farewell: with --sound, a device that did not open is an error, in one line (the
// reason is the sound library's text, shown escaped). Without it, a missing device is silent.
int report_sound(const nb::host::HostOptions& options, const Sound& sound, int exit_code) {
    if (!options.sound_asked) return exit_code;
    const std::string why_not = sound.device_error();
    if (why_not.empty()) return exit_code;
    std::fprintf(stderr, "numblitz: no sound: %s\n", nb::host::printable(why_not).c_str());
    return exit_code == 0 ? 1 : exit_code;
}

// With --help, the keys and the Linux options follow the game's help screen (and nothing follows
// an invalid-switch report).
std::string help_lines(const nb::host::HostOptions& options) {
    return options.help && nb::help_shown ? nb::host::linux_help_lines() : std::string();
}

bool display_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

#if defined(NUMBLITZ_HAVE_WINDOW_HOST)

// The window shows the PC's screen; the reports and the farewell go to standard output.
int run_in_window(const nb::host::HostOptions& options, std::vector<nb::Text> arguments) {
    using namespace nb::host;
    std::string error;
    const SdlLibrary* sdl = sdl_library(error);
    if (sdl == nullptr) {
        std::fprintf(stderr, "numblitz: the window needs SDL2: %s\n", error.c_str());
        return 1;
    }
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    WindowOptions window;
    window.full_screen = options.full_screen;
    WindowHost host(*sdl, window, sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    std::string report;
    int exit_code = host.run(std::move(arguments), report, error);
    if (!error.empty()) {
        std::fprintf(stderr, "numblitz: %s\n", error.c_str());
        return exit_code;
    }
    exit_code = write_standard_output(report + help_lines(options), exit_code);
    exit_code = report_sound(options, sound, exit_code);
    if (const std::string recording = sound.recording_error(); !recording.empty()) {
        std::fprintf(stderr, "numblitz: %s\n", recording.c_str());
        if (exit_code == 0) exit_code = 1;
    }
    return exit_code;
}

#endif

int run(const std::vector<std::string>& raw_arguments) {
    const nb::host::HostOptions options = nb::host::parse_host_options(raw_arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "numblitz: %s\n", options.error.c_str());
        return 2;
    }
    if (options.version) {
        return write_standard_output(nb::PROGRAM_NAME + " " + nb::PROGRAM_VERSION + "\n", 0);
    }
    // Arguments are shown as typed where code page 437 has their characters, and as its stand-in
    // character elsewhere.
    std::vector<nb::Text> arguments;
    for (const std::string& a : options.program_arguments) {
        arguments.push_back(nb::host::utf8_to_cp437(a));
    }

    const bool terminal = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
    if (options.window || (!terminal && display_named())) {
#if defined(NUMBLITZ_HAVE_WINDOW_HOST)
        return run_in_window(options, std::move(arguments));
#else
        if (options.window) {
            std::fputs("numblitz: built without the window host\n", stderr);
            return 1;
        }
#endif
    }

    if (!terminal) {
        nb::host::PlainHost plain;
        if (options.free_memory) plain.pc().set_largest_free_block(*options.free_memory);
        int exit_code = 0;
        std::string text;
        if (!plain.run(std::move(arguments), exit_code, text)) {
            std::fputs("numblitz: the game needs a terminal as standard input and output\n",
                       stderr);
            return 1;
        }
        return write_standard_output(text + help_lines(options), exit_code);
    }

    nb::host::choose_terminal_locale(options.utf8);
    Sound sound;
    if (!open_sound(options, sound)) return 1;
    const char* term_variable = std::getenv("TERM");
    const std::string term = term_variable == nullptr ? "" : term_variable;
    nb::host::TerminalHost host(STDIN_FILENO, STDOUT_FILENO, term, sound.output.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    int exit_code = host.run(std::move(arguments));
    if (const std::string lines = help_lines(options); !lines.empty()) {
        exit_code = write_standard_output(lines, exit_code);
    }
    exit_code = report_sound(options, sound, exit_code);
    // Without its entry the terminal is taken for one that can neither place the cursor nor
    // report the mouse, so the game stops at once; this says why.
    if (term.empty()) {
        std::fputs("numblitz: TERM is not set; set it to the terminal's type to play\n", stderr);
    } else if (!host.terminal_known()) {
        std::fprintf(stderr,
                     "numblitz: terminfo does not know TERM \"%s\"; set TERM to the terminal's "
                     "type to play\n",
                     nb::host::printable(term).c_str());
    }
    if (const std::string error = sound.recording_error(); !error.empty()) {
        std::fprintf(stderr, "numblitz: %s\n", error.c_str());
        if (exit_code == 0) exit_code = 1;
    }
    return exit_code;
}

#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)
    return run(std::vector<std::string>(argv + 1, argv + argc));
#else
    (void)argc;
    (void)argv;
    std::fputs("numblitz: built without the terminal host\n", stderr);
    return 1;
#endif
}
