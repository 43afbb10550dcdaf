/*
 * Looks up four Xlib functions at run time and uses them to have the X server itself paint the
 * window's empty areas black.
 */
#include "hosts/window/x_background.hpp"

#include <SDL_syswm.h>  // X11's own headers with it
#include <dlfcn.h>

namespace nb::host {

bool keep_x_background_black(const SdlLibrary& sdl, SDL_Window* window) {
    using SetBackground = int (*)(Display*, Window, unsigned long);
    using Clear = int (*)(Display*, Window);
    using BlackPixelOf = unsigned long (*)(Display*, int);
    using DefaultScreenOf = int (*)(Display*);
    struct Xlib {
        SetBackground set_background = nullptr;
        Clear clear = nullptr;
        BlackPixelOf black = nullptr;
        DefaultScreenOf screen = nullptr;
    };
    // The copy of libX11 that SDL's X11 driver has loaded.
    static const Xlib xlib = [] {
        Xlib x;
        // RTLD_NOLOAD finds the library only if it is already in the process. This runs once and a
        // miss is kept too, so the first call must come after SDL has loaded its X11 driver.
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (library == nullptr) return x;
        x.set_background = reinterpret_cast<SetBackground>(dlsym(library, "XSetWindowBackground"));
        x.clear = reinterpret_cast<Clear>(dlsym(library, "XClearWindow"));
        x.black = reinterpret_cast<BlackPixelOf>(dlsym(library, "XBlackPixel"));
        x.screen = reinterpret_cast<DefaultScreenOf>(dlsym(library, "XDefaultScreen"));
        return x;
    }();
    if (window == nullptr || xlib.set_background == nullptr || xlib.clear == nullptr ||
        xlib.black == nullptr || xlib.screen == nullptr) {
        return false;
    }
    SDL_SysWMinfo info{};
    // SDL reads this version to know which layout of the struct the caller has, so it is set
    // before the call.
    SDL_VERSION(&info.version);
    if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return false;
    }
    Display* display = info.info.x11.display;
    xlib.set_background(display, info.info.x11.window, xlib.black(display, xlib.screen(display)));
    // A new background alone changes no pixels already shown; clearing repaints the window with
    // it.
    xlib.clear(display, info.info.x11.window);
    return true;
}

}  // namespace nb::host
