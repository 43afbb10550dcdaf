/*
 * Loads SDL2 at run time into a table of function pointers and shares its subsystems among several
 * users in one process. A caller first gets the table from sdl_library, then brackets its work
 * with start_sdl_subsystem and stop_sdl_subsystem. A count of successful starts, changed under one
 * lock, decides when the process-wide settings are made and when SDL as a whole shuts down. A stop
 * that cannot get the lock in time gives up and leaves a flag that can be read without the lock.
 */
#include "sdl/sdl_library.hpp"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace nb::host {

namespace {

constexpr const char* SDL2_SONAME = "libSDL2-2.0.so.0";

// Looks up one symbol and stores it as the type of the table field it is given. The compiler
// cannot check that the name and the field belong together, so a mismatched pair would build and
// then call the wrong function. When the symbol is missing, the field keeps its value and `error`
// names the symbol.
template <typename Function>
bool find(void* library, const char* name, Function& function, std::string& error) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        error = std::string(SDL2_SONAME) + " has no " + name;
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

bool load(SdlLibrary& sdl, std::string& error) {
    // The handle is not closed anywhere here, since the pointers taken from it must stay valid for
    // the rest of the process.
    void* library = dlopen(SDL2_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : SDL2_SONAME;
        return false;
    }
    // Looked up without find because an SDL before 2.0.16 lacks it: a null pointer here is no
    // reason to refuse the library.
    sdl.TLSCleanup = reinterpret_cast<decltype(sdl.TLSCleanup)>(dlsym(library, "SDL_TLSCleanup"));
    // The chain stops at the first missing function, so `error` names that one and the fields
    // after it stay null. A function added to the table needs its own link here, or its pointer
    // stays null too.
    return find(library, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
           find(library, "SDL_LogSetAllPriority", sdl.LogSetAllPriority, error) &&
           find(library, "SDL_SetHint", sdl.SetHint, error) &&
           find(library, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
           find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
           find(library, "SDL_Quit", sdl.Quit, error) &&
           find(library, "SDL_GetError", sdl.GetError, error) &&
           find(library, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, error) &&
           find(library, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver, error) &&
           find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice, error) &&
           find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice, error) &&
           find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice, error) &&
           find(library, "SDL_LockAudioDevice", sdl.LockAudioDevice, error) &&
           find(library, "SDL_UnlockAudioDevice", sdl.UnlockAudioDevice, error) &&
           find(library, "SDL_CreateWindow", sdl.CreateWindow, error) &&
           find(library, "SDL_DestroyWindow", sdl.DestroyWindow, error) &&
           find(library, "SDL_GetWindowID", sdl.GetWindowID, error) &&
           find(library, "SDL_ShowWindow", sdl.ShowWindow, error) &&
           find(library, "SDL_RaiseWindow", sdl.RaiseWindow, error) &&
           find(library, "SDL_GetWindowSize", sdl.GetWindowSize, error) &&
           find(library, "SDL_SetWindowSize", sdl.SetWindowSize, error) &&
           find(library, "SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize, error) &&
           find(library, "SDL_GetWindowPosition", sdl.GetWindowPosition, error) &&
           find(library, "SDL_SetWindowPosition", sdl.SetWindowPosition, error) &&
           find(library, "SDL_GetWindowBordersSize", sdl.GetWindowBordersSize, error) &&
           find(library, "SDL_SetWindowBordered", sdl.SetWindowBordered, error) &&
           find(library, "SDL_GetWindowFlags", sdl.GetWindowFlags, error) &&
           find(library, "SDL_SetWindowFullscreen", sdl.SetWindowFullscreen, error) &&
           find(library, "SDL_GetWindowWMInfo", sdl.GetWindowWMInfo, error) &&
           find(library, "SDL_GetWindowDisplayIndex", sdl.GetWindowDisplayIndex, error) &&
           find(library, "SDL_GetWindowDisplayMode", sdl.GetWindowDisplayMode, error) &&
           find(library, "SDL_GetDisplayBounds", sdl.GetDisplayBounds, error) &&
           find(library, "SDL_GetDisplayUsableBounds", sdl.GetDisplayUsableBounds, error) &&
           find(library, "SDL_GetWindowSurface", sdl.GetWindowSurface, error) &&
           find(library, "SDL_UpdateWindowSurfaceRects", sdl.UpdateWindowSurfaceRects, error) &&
           find(library, "SDL_ConvertPixels", sdl.ConvertPixels, error) &&
           find(library, "SDL_FillRect", sdl.FillRect, error) &&
           find(library, "SDL_ShowCursor", sdl.ShowCursor, error) &&
           find(library, "SDL_WaitEventTimeout", sdl.WaitEventTimeout, error) &&
           find(library, "SDL_PollEvent", sdl.PollEvent, error) &&
           find(library, "SDL_PushEvent", sdl.PushEvent, error) &&
           find(library, "SDL_PumpEvents", sdl.PumpEvents, error) &&
           find(library, "SDL_StartTextInput", sdl.StartTextInput, error) &&
           find(library, "SDL_StopTextInput", sdl.StopTextInput, error);
}

}  // namespace

const SdlLibrary* sdl_library(std::string& error) {
    static SdlLibrary sdl{};
    static std::string load_error;
    // The initialization of a local static runs once even when several threads arrive together;
    // the others wait for it. A failure is therefore remembered as well: later calls do not try
    // again but get the same stored reason. `sdl` and `load_error` must be declared before this
    // line, because load fills them.
    static const bool loaded = load(sdl, load_error);
    if (!loaded) error = load_error;
    return loaded ? &sdl : nullptr;
}

namespace {

bool is_named(const char* driver, const char* name) {
    // SDL gives a null name while no driver is initialized, and strcmp must not be handed one.
    return driver != nullptr && std::strcmp(driver, name) == 0;
}

}  // namespace

bool video_driver_is(const SdlLibrary& sdl, const char* name) {
    return is_named(sdl.GetCurrentVideoDriver(), name);
}

bool audio_driver_is(const SdlLibrary& sdl, const char* name) {
    return is_named(sdl.GetCurrentAudioDriver(), name);
}

namespace {

void SDLCALL drop_message(void*, int, SDL_LogPriority, const char*) {}

// The subsystems' users and SDL's own start and stop, one thread at a time: the window starts
// and stops video on the game's thread, the sound device starts audio on a thread of its own.
// Recursive: see start_sdl_subsystem; timed: see stop_sdl_subsystem.
std::recursive_timed_mutex sdl_users_lock;
// Successful starts not yet matched by a completed stop, over all subsystems together; read and
// changed only with sdl_users_lock held.
int sdl_users = 0;
std::atomic<bool> left_running{false};

}  // namespace

bool start_sdl_subsystem(const SdlLibrary& sdl, Uint32 subsystem, std::string& error) {
    const std::lock_guard<std::recursive_timed_mutex> held(sdl_users_lock);
    if (sdl_users == 0) {
        // SDL's hints are not guarded against one thread setting a hint while another reads
        // them: the process's are set here, before SDL starts, one thread at a time. The
        // window sets its own on the game's thread before its first screen, so before the
        // sound device's thread starts (the session's prepare() comes after that screen).
        sdl.LogSetOutputFunction(drop_message, nullptr);
        sdl.LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
        sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "NUMBLITZ");
    }
    if (sdl.InitSubSystem(subsystem) != 0) {
        // The reason is copied before Quit, while SDL's error text is still there. Quit runs only
        // when nobody else uses SDL: with the window already open, a failed audio start must leave
        // video running.
        error = sdl.GetError();
        if (sdl_users == 0) sdl.Quit();
        return false;
    }
    ++sdl_users;
    return true;
}

void stop_sdl_subsystem(const SdlLibrary& sdl, Uint32 subsystem) {
    // Constructed without locking so that the wait below can be limited. A thread that already
    // holds the lock gets it again at once, because the mutex is recursive.
    std::unique_lock<std::recursive_timed_mutex> held(sdl_users_lock, std::defer_lock);
    if (!held.try_lock_for(std::chrono::milliseconds(SDL_STOP_WAIT_MS))) {
        // The count is left as it was, because the subsystem was not stopped. With two users, one
        // stop that times out leaves the count at 2; the other user's stop brings it to 1, so
        // SDL's full shutdown does not run. Shutting down there could pull SDL from under the
        // start that still holds the lock.
        left_running.store(true);
        return;
    }
    sdl.QuitSubSystem(subsystem);
    if (--sdl_users == 0) sdl.Quit();
}

bool sdl_left_running() {
    return left_running.load();
}

void leave_sdl_on_this_thread(const SdlLibrary& sdl) {
    // Null with an SDL that lacks this function; there is then nothing to call.
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
}

}  // namespace nb::host
