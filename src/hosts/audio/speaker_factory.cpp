/*
 * Builds a run's speaker output from the device or silence, with a recorder beside it if a path is
 * given. The recorder opens first, so its failure returns before a device object exists.
 */
#include "hosts/audio/speaker_factory.hpp"

#include "hosts/audio/device_opened_aside.hpp"
#include "hosts/audio/plain_outputs.hpp"
#include "hosts/audio/sound_device.hpp"
#include "hosts/audio/wav_recorder.hpp"

namespace nb::host {

std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error,
                                                   const WavRecorder** recording,
                                                   const DeviceOpenedAside** device) {
    std::unique_ptr<WavRecorder> recorder;
    // Cleared before the first return, so a failed call leaves no stale pointers.
    if (recording != nullptr) *recording = nullptr;
    if (device != nullptr) *device = nullptr;
    if (!record_path.empty()) {
        recorder = WavRecorder::open(record_path, error);
        if (!recorder) return nullptr;
        // Borrowed: the returned output owns the recorder, and the pointer dies with it.
        if (recording != nullptr) *recording = recorder.get();
    }
    std::unique_ptr<SpeakerOutput> output;
    if (sound_on) {
        auto aside = std::make_unique<DeviceOpenedAside>(open_sound_device);
        if (device != nullptr) *device = aside.get();
        output = std::move(aside);
    } else {
        output = std::make_unique<SilentOutput>();
    }
    if (!recorder) return output;
    return std::make_unique<TeeOutput>(std::move(output), std::move(recorder));
}

bool sound_left_running() {
    // The second test also covers waveOut, where the first is always false.
    return sound_library_left_running() || DeviceOpenedAside::opener_left();
}

}  // namespace nb::host
