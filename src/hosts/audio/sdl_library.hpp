// SDL2's functions that the sound device uses, loaded when a device is first wanted. Linked at
// build time, SDL2 and the fifty-odd libraries beneath it (its video drivers' among them) would
// load and relocate at every start, with or without sound: most of the start-up's work.
#pragma once

#include <SDL.h>

#include <string>

namespace nb::host {

struct SdlLibrary {
    decltype(&::SDL_LogSetOutputFunction) LogSetOutputFunction;
    decltype(&::SDL_LogSetAllPriority) LogSetAllPriority;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_LockAudioDevice) LockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice;
};

// The library, loaded on the first call and kept for the process; nullptr, with the reason in
// `error`, when it or one of its functions is missing.
const SdlLibrary* sdl_library(std::string& error);

}  // namespace nb::host
