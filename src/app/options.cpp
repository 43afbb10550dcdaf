/*
 * Sorts the command line in one pass: arguments known here set fields of HostOptions, and the
 * others go on to the program in their order. A bad value does not stop the pass; it leaves a
 * message in error, which the caller must test before using the rest. The recording's file is
 * examined only after the pass.
 */
#include "app/options.hpp"

#include <charconv>
#include <string_view>

#include "hosts/audio/wav_recorder.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

// The name includes its "=", so "--times" alone does not match and goes on to the program; on
// false, value is left as it was.
bool take_value(std::string_view argument, std::string_view name, std::string& value) {
    if (argument.size() < name.size() || argument.substr(0, name.size()) != name) return false;
    value = std::string(argument.substr(name.size()));
    return true;
}

}  // namespace

HostOptions parse_host_options(const std::vector<std::string>& arguments) {
    HostOptions o;
    for (const std::string& a : arguments) {
        std::string value;
        if (a == "--help") {
            o.help = true;
            o.program_arguments.emplace_back("/?");
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--utf8") {
            o.utf8 = true;
        } else if (a == "--sound") {
            o.sound = true;
            o.sound_asked = true;
        } else if (a == "--no-sound") {
            o.sound = false;
            // Clears the request too, so the last of --sound and --no-sound decides both fields.
            o.sound_asked = false;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--fullscreen") {
            o.window = true;
            o.full_screen = true;
        } else if (take_value(a, "--record-sound=", value)) {
            if (value.empty()) o.error = "--record-sound takes the name of a file to write";
            o.record_sound = value;
        } else if (take_value(a, "--times=", value)) {
            if (value.empty()) o.error = "--times takes the name of a file to write";
            o.times = value;
        } else if (take_value(a, "--free-memory=", value)) {
            std::uint32_t bytes = 0;
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), bytes);
            // Both tests are needed: "4294967296" and an empty value fail in ec, while "64k"
            // parses as 64 and shows only in end stopping at the "k".
            if (ec != std::errc() || end != value.data() + value.size()) {
                o.error = "--free-memory takes a number of bytes from 0 to 4294967295, not \"" +
                          printable(value) + "\"";
            } else {
                o.free_memory = bytes;
            }
        } else {
            o.program_arguments.push_back(a);
        }
    }
    // After the loop, only the last name given is examined, and an earlier error is not replaced.
    if (o.error.empty() && !o.record_sound.empty()) {
        // A recording that could never be completed (its header is written again at the end)
        // is refused before anything starts, and without waiting for a FIFO's reader.
        const std::string kind = WavRecorder::unfit_for_recording(o.record_sound);
        if (!kind.empty()) {
            o.error = "--record-sound takes a regular file or a new one; \"" +
                      printable(o.record_sound) + "\" is " + kind;
        }
    }
    return o;
}

}  // namespace nb::host
