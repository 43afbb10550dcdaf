#include "hosts/audio/speaker_factory.hpp"

#include "hosts/audio/plain_outputs.hpp"
#include "hosts/audio/wav_recorder.hpp"
#if NUMBLITZ_HAVE_SDL_AUDIO
#include "hosts/audio/sdl_speaker.hpp"
#endif

namespace nb::host {

namespace {

std::unique_ptr<SpeakerOutput> open_device(bool sound_on) {
#if NUMBLITZ_HAVE_SDL_AUDIO
    if (sound_on) {
        return std::make_unique<DeviceOnFirstChange>([]() -> std::unique_ptr<SpeakerOutput> {
            std::string why_not;  // no device is no error: the game runs silently
            return SdlSpeaker::open(why_not);
        });
    }
#else
    (void)sound_on;
#endif
    return std::make_unique<SilentOutput>();
}

}  // namespace

std::unique_ptr<SpeakerOutput> open_speaker_output(bool sound_on, const std::string& record_path,
                                                   std::string& error,
                                                   const WavRecorder** recording) {
    std::unique_ptr<WavRecorder> recorder;
    if (recording != nullptr) *recording = nullptr;
    if (!record_path.empty()) {
        recorder = WavRecorder::open(record_path, error);
        if (!recorder) return nullptr;
        if (recording != nullptr) *recording = recorder.get();
    }
    std::unique_ptr<SpeakerOutput> device = open_device(sound_on);
    if (!recorder) return device;
    return std::make_unique<TeeOutput>(std::move(device), std::move(recorder));
}

}  // namespace nb::host
