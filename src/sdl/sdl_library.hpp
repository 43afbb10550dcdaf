// SDL2's functions that the sound device and the window use, loaded when either is first
// wanted. Linked at build time, SDL2 and the fifty-odd libraries beneath it (its video drivers'
// among them) would load and relocate at every start, with or without sound or a window: most
// of the start-up's work.
#pragma once

#include <SDL.h>

#include <string>

struct SDL_SysWMinfo;

namespace nb::host {

struct SdlLibrary {
    // The process, errors and subsystems
    decltype(&::SDL_LogSetOutputFunction) LogSetOutputFunction;
    decltype(&::SDL_LogSetAllPriority) LogSetAllPriority;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&::SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    // SDL 2.0.16 and later; nullptr before.
    decltype(&::SDL_TLSCleanup) TLSCleanup;
    // Sound
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&::SDL_LockAudioDevice) LockAudioDevice;
    decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice;
    // The window and its pixels
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetWindowID) GetWindowID;
    decltype(&::SDL_ShowWindow) ShowWindow;
    decltype(&::SDL_RaiseWindow) RaiseWindow;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_SetWindowSize) SetWindowSize;
    decltype(&::SDL_SetWindowMinimumSize) SetWindowMinimumSize;
    decltype(&::SDL_GetWindowPosition) GetWindowPosition;
    decltype(&::SDL_SetWindowPosition) SetWindowPosition;
    decltype(&::SDL_GetWindowBordersSize) GetWindowBordersSize;
    decltype(&::SDL_SetWindowBordered) SetWindowBordered;
    decltype(&::SDL_GetWindowFlags) GetWindowFlags;
    decltype(&::SDL_SetWindowFullscreen) SetWindowFullscreen;
    // Declared in SDL_syswm.h, which brings in the window systems' own headers.
    SDL_bool(SDLCALL* GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*);
    decltype(&::SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
    decltype(&::SDL_GetWindowDisplayMode) GetWindowDisplayMode;
    decltype(&::SDL_GetDisplayBounds) GetDisplayBounds;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&::SDL_GetWindowSurface) GetWindowSurface;
    decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&::SDL_ConvertPixels) ConvertPixels;
    decltype(&::SDL_FillRect) FillRect;
    decltype(&::SDL_ShowCursor) ShowCursor;
    // Events
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_PushEvent) PushEvent;
    decltype(&::SDL_PumpEvents) PumpEvents;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_StopTextInput) StopTextInput;
};

// The library, loaded on the first call and kept for the process; nullptr, with the reason in
// `error`, when it or one of its functions is missing.
const SdlLibrary* sdl_library(std::string& error);

// Whether SDL's video or audio driver under way is `name` ("x11", "dummy"); false when none is.
bool video_driver_is(const SdlLibrary& sdl, const char* name);
bool audio_driver_is(const SdlLibrary& sdl, const char* name);

// SDL's subsystems are shared by the process's users (the sound device, the window): each
// starts the subsystem it needs and stops it when done; SDL itself shuts down once, when the
// last user has stopped. SDL's messages are dropped and it installs no signal handlers of its
// own. False, with SDL's reason in `error`, when the subsystem cannot start. Safe to call from
// any thread: the starts and stops take turns. A stop that would wait more than SDL_STOP_WAIT_MS
// for its turn (a start on another thread that a sound server never answers) leaves the subsystem
// running, to the process's end: sdl_left_running() then says so. The thread that starts or
// stops one may stop another meanwhile: the window's end after a lost X connection (see
// display_loss.hpp) runs inside the Xlib call that found it, which may be video's stop, and
// stops the sound device.
bool start_sdl_subsystem(const SdlLibrary& sdl, Uint32 subsystem, std::string& error);
void stop_sdl_subsystem(const SdlLibrary& sdl, Uint32 subsystem);
constexpr int SDL_STOP_WAIT_MS = 200;
bool sdl_left_running();

// A thread that SDL did not start and that is done with SDL (the sound device's opener) lets go
// of what SDL keeps for it (its error text), which would otherwise outlive it.
void leave_sdl_on_this_thread(const SdlLibrary& sdl);

}  // namespace nb::host
