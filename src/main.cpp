// The program's entry point on Linux: takes the host's own options out of the command line and
// picks the host that connects the emulated PC to the world: the window host when a window is
// asked for (or there is no terminal but a display), the terminal host when standard input and
// output are a terminal, otherwise a plain host that prints the reports as text.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/text.hpp"
#include "hosts/common/cp437.hpp"
#include "hosts/common/speaker_output.hpp"
#include "run/banner.hpp"

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)
#include "hosts/terminal/host_options.hpp"
#include "hosts/terminal/plain_host.hpp"
#include "hosts/terminal/terminal_host.hpp"
#endif
#if defined(NUMBLITZ_HAVE_AUDIO_HOST)
#include "hosts/audio/speaker_factory.hpp"
#endif
#if defined(NUMBLITZ_HAVE_WINDOW_HOST)
#include "hosts/window/window_host.hpp"
#endif

namespace {

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)

// The terminal host writes UTF-8 whatever the locale says; ncurses counts character widths by
// the locale, so it must be a UTF-8 one.
void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

std::unique_ptr<nb::host::SpeakerOutput> open_sound(const nb::host::HostOptions& options,
                                                    bool& failed) {
    failed = false;
#if defined(NUMBLITZ_HAVE_AUDIO_HOST)
    using namespace nb::host;
    std::string error;
    auto output = open_speaker_output(options.sound, options.record_sound, error);
    if (!error.empty()) std::fprintf(stderr, "numblitz: %s\n", error.c_str());
    failed = output == nullptr && !options.record_sound.empty();
    return output;
#else
    (void)options;
    return nullptr;
#endif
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
    bool sound_failed = false;
    const auto sound = open_sound(options, sound_failed);
    if (sound_failed) return 1;
    WindowOptions window;
    window.full_screen = options.full_screen;
    WindowHost host(*sdl, window, sound.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    std::string report;
    const int exit_code = host.run(std::move(arguments), report, error);
    if (!error.empty()) {
        std::fprintf(stderr, "numblitz: %s\n", error.c_str());
        return exit_code;
    }
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
        std::fflush(stdout) != 0) {
        return 1;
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
        std::printf("%s %s\n", nb::PROGRAM_NAME.c_str(), nb::PROGRAM_VERSION.c_str());
        return 0;
    }
    // Arguments are shown as typed where code page 437 has their characters, "?" elsewhere.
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
        std::fwrite(text.data(), 1, text.size(), stdout);
        return exit_code;
    }

    use_utf8_locale();
    bool sound_failed = false;
    const auto sound = open_sound(options, sound_failed);
    if (sound_failed) return 1;
    const char* term = std::getenv("TERM");
    nb::host::TerminalHost host(STDIN_FILENO, STDOUT_FILENO, term == nullptr ? "" : term,
                                sound.get());
    if (options.free_memory) host.pc().set_largest_free_block(*options.free_memory);
    return host.run(std::move(arguments));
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
