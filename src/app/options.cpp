/*
 * Splits the argument list into the host's settings and the words left for the program.
 * parse_host_options looks each word up in OPTIONS, then set_flag or set_value writes the matching
 * fields of one HostOptions. Options apply in argument order, so a repeated value option keeps its
 * last value. A non-empty error ends the loop and skips the output file checks, so the result
 * holds the first error found along with whatever was set before it.
 */
#include "app/options.hpp"

#include <charconv>
#include <string_view>

#include "session/output_files.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

// The options that take a value, as getopt_long takes them ("--name=VALUE" or "--name VALUE"),
// and those that take none.
enum class Valued : std::uint8_t { record_sound, times, free_memory };
enum class Flag : std::uint8_t { help, version, utf8, sound, no_sound, window, full_screen };
// takes_value says which of the last two members counts; the other is value-initialised to its
// first enumerator and means nothing.
struct Option {
    std::string_view name;
    bool takes_value;
    Valued valued;  // when it takes one
    Flag flag;      // when not
};
constexpr Option OPTIONS[] = {
    {"--record-sound", true, Valued::record_sound, {}},
    {"--times", true, Valued::times, {}},
    {"--free-memory", true, Valued::free_memory, {}},
    {"--help", false, {}, Flag::help},
    {"--version", false, {}, Flag::version},
    {"--utf8", false, {}, Flag::utf8},
    {"--sound", false, {}, Flag::sound},
    {"--no-sound", false, {}, Flag::no_sound},
    {"--window", false, {}, Flag::window},
    {"--fullscreen", false, {}, Flag::full_screen},
};

void set_flag(HostOptions& o, Flag flag) {
    switch (flag) {
        case Flag::help:
            o.help = true;
            o.program_arguments.emplace_back("/?");
            break;
        case Flag::version:
            o.version = true;
            break;
        case Flag::utf8:
            o.utf8 = true;
            break;
        case Flag::sound:
            o.sound = true;
            o.sound_asked = true;
            break;
        case Flag::no_sound:
            o.sound = false;
            // Clears the request too, so after --sound --no-sound a device that did not open is
            // not reported.
            o.sound_asked = false;
            break;
        case Flag::window:
            o.window = true;
            break;
        case Flag::full_screen:
            o.window = true;
            o.full_screen = true;
            break;
    }
}

void set_value(HostOptions& o, Valued which, const std::string& value) {
    switch (which) {
        case Valued::record_sound:
            if (value.empty()) o.error = "--record-sound takes the name of a file to write";
            o.record_sound = value;
            break;
        case Valued::times:
            if (value.empty()) o.error = "--times takes the name of a file to write";
            o.times = value;
            break;
        case Valued::free_memory: {
            std::uint32_t bytes = 0;
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), bytes);
            // The whole text has to be digits: 640k stops at the k and leaves end short, an empty
            // value or -1 gives an error code, and 4294967296 is out of range. free_memory then
            // stays as it was.
            if (ec != std::errc() || end != value.data() + value.size()) {
                o.error = "--free-memory takes a number of bytes from 0 to 4294967295, not \"" +
                          printable(value) + "\"";
            } else {
                o.free_memory = bytes;
            }
            break;
        }
    }
}

// The file an output option names, refused before anything starts when it could never take
// its output (and without waiting for a FIFO's reader).
void check_output(HostOptions& o, std::string_view option, const std::string& path) {
    // An empty path here means the option was not given, since an empty value has already set the
    // error.
    if (!o.error.empty() || path.empty()) return;
    const std::string kind = unfit_output_kind(path);
    if (!kind.empty()) {
        o.error = std::string(option) + " takes a regular file or a new one; \"" + printable(path) +
                  "\" is " + kind;
    }
}

}  // namespace

HostOptions parse_host_options(const std::vector<std::string>& arguments) {
    HostOptions o;
    for (std::size_t i = 0; i < arguments.size() && o.error.empty(); ++i) {
        const std::string& a = arguments[i];
        // Without "=" find gives npos and the name is the whole word; --times=a=b splits at the
        // first "=", into --times and a=b.
        const std::string_view name = std::string_view(a).substr(0, a.find('='));
        const bool has_value = name.size() < a.size();
        const Option* option = nullptr;
        for (const Option& candidate : OPTIONS) {
            if (name == candidate.name) option = &candidate;
        }
        if (option == nullptr) {
            o.program_arguments.push_back(a);
        } else if (!option->takes_value) {
            if (has_value) {
                o.error = std::string(option->name) + " takes no value";
            } else {
                set_flag(o, option->flag);
            }
        } else if (has_value) {
            set_value(o, option->valued, a.substr(name.size() + 1));
        } else {
            // Takes the next word whatever it looks like, so --times --sound names a file called
            // --sound. As the last word the option gets an empty value, which set_value refuses.
            set_value(o, option->valued, i + 1 < arguments.size() ? arguments[++i] : "");
        }
    }
    check_output(o, "--record-sound", o.record_sound);
    check_output(o, "--times", o.times);
    if (o.error.empty() && !o.record_sound.empty() && !o.times.empty() &&
        same_output_file(o.record_sound, o.times)) {
        o.error = "--record-sound and --times name the same file, \"" + printable(o.times) + "\"";
    }
    return o;
}

}  // namespace nb::host
