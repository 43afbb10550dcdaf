/*
 * Passes the opening to WaveOutSpeaker, and reports no sound library left running.
 */
#include "hosts/audio/sound_device.hpp"
#include "hosts/audio/wave_out_speaker.hpp"

namespace nb::host {

std::unique_ptr<SpeakerOutput> open_sound_device(std::string& why_not) {
    return WaveOutSpeaker::open(why_not);
}

bool sound_library_left_running() {
    return false;
}

}  // namespace nb::host
