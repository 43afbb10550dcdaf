// The speaker output a host uses: the sound device, or silence, and a recording if asked for.
#pragma once

#include <memory>
#include <string>

#include "hosts/common/speaker_output.hpp"

namespace nb::host {

class WavRecorder;

// The sound device when sound_on and one opens (changes stamped on CLOCK_MONOTONIC, in µs),
// otherwise a silent output; teed to a WAV recording when record_path is not empty. nullptr,
// with the reason in `error`, when the recording cannot be written. The device opens at the
// speaker's first change, not here. `recording`, if given, is set to the recording within the
// output (nullptr without one): its error() says, after the output's finish, whether all of it
// was written.
std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error,
                                                   const WavRecorder** recording = nullptr);

}  // namespace nb::host
