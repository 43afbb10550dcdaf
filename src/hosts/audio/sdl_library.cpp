/*
 * Opens SDL2 at run time and fills a table of function pointers from it. The first sdl_library
 * call does the work, through load and then find for each symbol; later calls repeat its outcome,
 * success or failure, without trying again.
 */
#include "hosts/audio/sdl_library.hpp"

#include <dlfcn.h>

namespace nb::host {

namespace {

constexpr const char* SDL2_SONAME = "libSDL2-2.0.so.0";

// Function is deduced from the table's member, so that member's declared type must match the
// library's function.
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
    void* library = dlopen(SDL2_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        // dlerror may return null, which must not be assigned to a string.
        error = why != nullptr ? why : SDL2_SONAME;
        return false;
    }
    // The chain stops at the first missing symbol, so error names that one and the later members
    // stay unfilled.
    return find(library, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
           find(library, "SDL_LogSetAllPriority", sdl.LogSetAllPriority, error) &&
           find(library, "SDL_SetHint", sdl.SetHint, error) &&
           find(library, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
           find(library, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
           find(library, "SDL_Quit", sdl.Quit, error) &&
           find(library, "SDL_GetError", sdl.GetError, error) &&
           find(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice, error) &&
           find(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice, error) &&
           find(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice, error) &&
           find(library, "SDL_LockAudioDevice", sdl.LockAudioDevice, error) &&
           find(library, "SDL_UnlockAudioDevice", sdl.UnlockAudioDevice, error);
}

}  // namespace

const SdlLibrary* sdl_library(std::string& error) {
    static SdlLibrary sdl{};
    static std::string load_error;
    // Runs once, even when threads call together; sdl and load_error come first because load
    // writes to both.
    static const bool loaded = load(sdl, load_error);
    if (!loaded) error = load_error;
    return loaded ? &sdl : nullptr;
}

}  // namespace nb::host
