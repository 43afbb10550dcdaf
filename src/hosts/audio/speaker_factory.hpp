// The speaker output a host uses: the sound device, or silence, and a recording if asked for.
#pragma once

#include <memory>
#include <string>

#include "session/speaker_output.hpp"

namespace nb::host {

class DeviceOpenedAside;
class WavRecorder;

// The sound device when sound_on (changes stamped on CLOCK_MONOTONIC, in µs), otherwise a
// silent output; teed to a WAV recording when record_path is not empty. nullptr, with the
// reason in `error`, when the recording cannot be written. The device is not opened here: it
// opens aside at the output's prepare() or first change (see DeviceOpenedAside), and a device
// that does not open leaves the run silent. `recording`, if given, is set to the recording
// within the output (nullptr without one): its error() says, after the output's finish, whether
// all of it was written. `device`, if given, is set likewise to the device's opener (nullptr
// when sound is off): its why_not() says, after the finish, why no device opened.
std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error,
                                                   const WavRecorder** recording = nullptr,
                                                   const DeviceOpenedAside** device = nullptr);

// Whether the run's end has left a thread inside the sound library: a device's opener that
// had not come back (a sound server that takes the connection and never answers), or SDL left
// running beside it. The process must then end, once its own end is done, without the static
// destructors and exit handlers that would run beside that thread.
bool sound_left_running();

}  // namespace nb::host
