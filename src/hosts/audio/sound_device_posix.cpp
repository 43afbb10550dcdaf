/*
 * Opens the device through SDL where NUMBLITZ_HAVE_SDL_AUDIO is set; otherwise opening fails with
 * a fixed reason.
 */
#include "hosts/audio/sound_device.hpp"
#if NUMBLITZ_HAVE_SDL_AUDIO
#include "hosts/audio/sdl_speaker.hpp"
#include "sdl/sdl_library.hpp"
#endif

namespace nb::host {

std::unique_ptr<SpeakerOutput> open_sound_device(std::string& why_not) {
#if NUMBLITZ_HAVE_SDL_AUDIO
    std::unique_ptr<SpeakerOutput> speaker = SdlSpeaker::open(why_not);
    // A string of its own, so a failed lookup here cannot overwrite the reason already in why_not.
    std::string no_library;
    if (const SdlLibrary* sdl = sdl_library(no_library)) leave_sdl_on_this_thread(*sdl);
    return speaker;
#else
    why_not = "built without a sound device (SDL2)";
    return nullptr;
#endif
}

bool sound_library_left_running() {
#if NUMBLITZ_HAVE_SDL_AUDIO
    return sdl_left_running();
#else
    return false;
#endif
}

}  // namespace nb::host
