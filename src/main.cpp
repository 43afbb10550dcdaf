// The program's entry point on Linux: takes the host's own options out of the command line and
// picks the host that connects the emulated PC to the world: the terminal host when standard
// input and output are a terminal, otherwise a plain host that prints the reports as text.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "devices/text.hpp"
#include "hosts/common/cp437.hpp"
#include "hosts/common/speaker_output.hpp"
#include "run/banner.hpp"

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)
#include "hosts/terminal/host_options.hpp"
#include "hosts/terminal/locale_choice.hpp"
#include "hosts/terminal/plain_host.hpp"
#include "hosts/terminal/terminal_host.hpp"
#endif
#if defined(NUMBLITZ_HAVE_AUDIO_HOST)
#include "hosts/audio/speaker_factory.hpp"
#endif

namespace {

#if defined(NUMBLITZ_HAVE_TERMINAL_HOST)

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

    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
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

    nb::host::choose_terminal_locale(options.utf8);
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
