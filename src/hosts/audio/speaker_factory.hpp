// The speaker output a host uses: the sound device, or silence, and a recording if asked for.
#pragma once

#include <memory>
#include <string>

#include "hosts/common/speaker_output.hpp"

namespace nb::host {

// The sound device when sound_on and one opens (changes stamped on CLOCK_MONOTONIC, in µs),
// otherwise a silent output; teed to a WAV recording when record_path is not empty. nullptr,
// with the reason in `error`, when the recording cannot be written. Opens the device, so call
// it before the terminal goes full-screen.
std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error);

}  // namespace nb::host
