// The front ends the entry point can start, and what they share: the speaker's output and
// standard output. A front end left out of the build has an entry that says so.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "run/lifecycle.hpp"
#include "session/speaker_output.hpp"
#include "times/times_file.hpp"

namespace nb::app {

// Standard output written whole and flushed; a failure (a full disk, a closed pipe) is reported
// on standard error, and the exit code then says so.
int write_standard_output(const std::string& text, int exit_code);

// The speaker's output and, after its finish, what went wrong writing the recording (when one
// was asked for) and why no sound device opened (when one was tried).
struct Sound {
    std::unique_ptr<host::SpeakerOutput> output;
    std::function<std::string()> recording_error = [] { return std::string(); };
    std::function<std::string()> device_error = [] { return std::string(); };
};

// Sets up where the speaker's sound goes; false, with the reason on standard error, when the
// recording cannot be written.
bool open_sound(const host::HostOptions& options, Sound& sound);

// After the farewell, each one line on standard error and an exit code other than 0: with
// --sound, a device that did not open; a recording that could not be written.
int report_no_sound(const host::HostOptions& options, const Sound& sound, int exit_code);
int report_recording(const Sound& sound, int exit_code);

// With --help, the keys and the options, which follow the game's help screen (and nothing
// after an invalid-switch report).
std::string help_lines(const host::HostOptions& options);
// Opens the file --times names, if any; false, with the reason on standard error, when it
// cannot be written.
bool open_times(const host::HostOptions& options, std::unique_ptr<times::TimesFile>& file);
// After the farewell: a times file that could not be written is one line on standard error and
// an exit code other than 0.
int report_times(const times::TimesFile* file, int exit_code);

// Whether the front end is in this build; its run, which reports its own errors.
bool window_built();
int run_in_window(const host::HostOptions& options, std::vector<Text> arguments);
bool terminal_built();
int run_in_terminal(const host::HostOptions& options, std::vector<Text> arguments);
int run_plain(const host::HostOptions& options, std::vector<Text> arguments);

// The front end this start gets on this system (front_end_choice_posix.cpp,
// front_end_choice_win32.cpp), run.
int run_chosen_front_end(const host::HostOptions& options, std::vector<Text> arguments);

}  // namespace nb::app
