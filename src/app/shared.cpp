// What every front end's start shares: standard output and the speaker's output.
#include <cerrno>
#include <cstring>

#include "app/front_ends.hpp"
#include "app/help_lines.hpp"
#include "app/standard_output.hpp"
#include "hosts/audio/device_opened_aside.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "hosts/audio/wav_recorder.hpp"
#include "hosts/plain/plain_host.hpp"
#include "run/command_line.hpp"
#include "session/program_messages.hpp"
#include "session/stop_signals.hpp"
#include "text/utf8.hpp"

namespace nb::app {

int write_standard_output(const std::string& text, int exit_code) {
    // A file size limit (ulimit -f) on a file as standard output is a write that fails.
    const host::FileSizeSignalIgnored no_signal;
    // Cleared first, so a failure that sets no errno is reported as EIO and not with a number left
    // from an earlier call.
    errno = 0;
    const Written written = write_whole(text);
    if (written == Written::failed) {
        const int error = errno != 0 ? errno : EIO;
        host::program_message(std::string("cannot write standard output: ") + std::strerror(error));
        return 1;
    }
    // Given up after a stop, which decides the exit code.
    return exit_code;
}

// Sets up the speaker's output and the functions that report_no_sound and report_recording call
// after the run. An error is printed either way, but it is fatal only when no output came back and
// a recording was asked for; otherwise the game can go on silent.
bool open_sound(const host::HostOptions& options, Sound& sound) {
    std::string error;
    const host::WavRecorder* recording = nullptr;
    const host::DeviceOpenedAside* device = nullptr;
    sound.output =
        host::open_speaker_output(options.sound, options.record_sound, error, &recording, &device);
    if (!error.empty()) host::program_message(error);
    // The error is read when the function is called, not now, so it covers the run as well. The
    // pointer is bare, so the recorder has to live until that call.
    if (recording != nullptr) sound.recording_error = [recording] { return recording->error(); };
    if (device != nullptr) sound.device_error = [device] { return device->why_not(); };
    return sound.output != nullptr || options.record_sound.empty();
}

int report_no_sound(const host::HostOptions& options, const Sound& sound, int exit_code) {
    // The reason is the sound library's text, shown escaped. Without --sound a missing device
    // is silent.
    if (!options.sound_asked) return exit_code;
    const std::string why_not = sound.device_error();
    if (why_not.empty()) return exit_code;
    host::program_message("no sound: " + host::printable(why_not));
    // Only a 0 turns into 1; an exit code of 255 from the run stays 255.
    return exit_code == 0 ? 1 : exit_code;
}

int report_recording(const Sound& sound, int exit_code) {
    const std::string error = sound.recording_error();
    if (error.empty()) return exit_code;
    host::program_message(error);
    return exit_code == 0 ? 1 : exit_code;
}

std::string help_lines(const host::HostOptions& options) {
    return options.help && help_shown ? host::system_help_lines() : std::string();
}

// Without --times this succeeds and leaves file as it was; report_times accepts a null one.
bool open_times(const host::HostOptions& options, std::unique_ptr<times::TimesFile>& file) {
    if (options.times.empty()) return true;
    std::string error;
    file = times::TimesFile::open(options.times, error);
    if (!file) host::program_message(error);
    return file != nullptr;
}

int report_times(const times::TimesFile* file, int exit_code) {
    if (file == nullptr || file->error().empty()) return exit_code;
    host::program_message(file->error());
    return exit_code == 0 ? 1 : exit_code;
}

// The run hands back its text, which is printed only after it has ended. The free memory is set
// before the run so that the game sees it. A run that returns false ends with 1 and its text is
// dropped.
int run_plain(const host::HostOptions& options, std::vector<Text> arguments) {
    host::PlainHost plain;
    if (options.free_memory) plain.pc().set_largest_free_block(*options.free_memory);
    int exit_code = 0;
    std::string text;
    if (!plain.run(std::move(arguments), exit_code, text)) {
        host::program_message("the game needs a terminal as standard input and output");
        return 1;
    }
    return write_standard_output(text + help_lines(options), exit_code);
}

}  // namespace nb::app
