// The player's sound device, one file per system: SDL2's audio on Linux (sound_device_posix.cpp),
// waveOut on Windows (sound_device_win32.cpp).
#pragma once

#include <memory>
#include <string>

#include "session/speaker_output.hpp"

namespace nb::host {

// Runs on the device's opener thread (DeviceOpenedAside), which ends when it returns: the
// device, or nullptr with the reason in `why_not`.
std::unique_ptr<SpeakerOutput> open_sound_device(std::string& why_not);

// Whether the sound library is left running beside the program's end (SDL, whose opener never
// came back).
bool sound_library_left_running();

}  // namespace nb::host
