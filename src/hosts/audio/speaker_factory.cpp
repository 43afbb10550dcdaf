/*
 * Assembles the speaker output of a run from a sound device or silence, with a recorder beside it
 * on request. The recorder comes first, so a path that cannot be written ends the call before a
 * device opener exists. The caller gets ownership of the whole through one pointer, and plain
 * pointers to the parts it wants to question later.
 */
#include "hosts/audio/speaker_factory.hpp"

#include "hosts/audio/device_opened_aside.hpp"
#include "hosts/audio/plain_outputs.hpp"
#include "hosts/audio/wav_recorder.hpp"
#if NUMBLITZ_HAVE_SDL_AUDIO
#include "hosts/audio/sdl_speaker.hpp"
#include "sdl/sdl_library.hpp"
#endif

namespace nb::host {

namespace {

// Runs on the device's opener thread, which ends when it returns.
std::unique_ptr<SpeakerOutput> open_device(std::string& why_not) {
#if NUMBLITZ_HAVE_SDL_AUDIO
    std::unique_ptr<SpeakerOutput> speaker = SdlSpeaker::open(why_not);
    // Kept apart from why_not, so this second lookup cannot overwrite the reason the device failed
    // to open.
    std::string no_library;
    if (const SdlLibrary* sdl = sdl_library(no_library)) leave_sdl_on_this_thread(*sdl);
    return speaker;
#else
    why_not = "built without a sound device (SDL2)";
    return nullptr;
#endif
}

}  // namespace

std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error,
                                                   const WavRecorder** recording,
                                                   const DeviceOpenedAside** device) {
    std::unique_ptr<WavRecorder> recorder;
    // Cleared before the first return, so a failed call leaves no stale pointer with the caller.
    if (recording != nullptr) *recording = nullptr;
    if (device != nullptr) *device = nullptr;
    if (!record_path.empty()) {
        recorder = WavRecorder::open(record_path, error);
        if (!recorder) return nullptr;
        // Borrowed: moving the unique_ptr below does not move the object, so this stays good while
        // the returned output lives.
        if (recording != nullptr) *recording = recorder.get();
    }
    std::unique_ptr<SpeakerOutput> output;
    if (sound_on) {
        auto aside = std::make_unique<DeviceOpenedAside>(open_device);
        if (device != nullptr) *device = aside.get();
        output = std::move(aside);
    } else {
        output = std::make_unique<SilentOutput>();
    }
    if (!recorder) return output;
    return std::make_unique<TeeOutput>(std::move(output), std::move(recorder));
}

bool sound_left_running() {
#if NUMBLITZ_HAVE_SDL_AUDIO
    if (sdl_left_running()) return true;
#endif
    return DeviceOpenedAside::opener_left();
}

}  // namespace nb::host
