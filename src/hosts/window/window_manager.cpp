#include "hosts/window/window_manager.hpp"

#include <SDL_syswm.h>  // X11's own headers with it, for the display and the window
#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace nb::host {

namespace {

// The libX11 functions used, from the copy that SDL's X11 driver has loaded.
struct Xlib {
    decltype(&::XInternAtom) InternAtom = nullptr;
    decltype(&::XGetWindowProperty) GetWindowProperty = nullptr;
    decltype(&::XFree) Free = nullptr;
    decltype(&::XDefaultRootWindow) RootWindowOf = nullptr;
    decltype(&::XSetErrorHandler) SetErrorHandler = nullptr;
    decltype(&::XSync) Sync = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// nullptr unless SDL has loaded libX11 (it is on an X display); kept for the process.
const Xlib* xlib() {
    static Xlib x;
    static const bool loaded = [] {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        return library != nullptr && find(library, "XInternAtom", x.InternAtom) &&
               find(library, "XGetWindowProperty", x.GetWindowProperty) &&
               find(library, "XFree", x.Free) &&
               find(library, "XDefaultRootWindow", x.RootWindowOf) &&
               find(library, "XSetErrorHandler", x.SetErrorHandler) &&
               find(library, "XSync", x.Sync);
    }();
    return loaded ? &x : nullptr;
}

// The X errors our requests caused (a window named on the root window that is gone).
int x_errors = 0;
int count_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

// A property of 32-bit values of `type` (windows, atoms); empty when it is not there.
std::vector<unsigned long> values(const Xlib& x, Display* display, Window window, Atom property,
                                  Atom type) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (x.GetWindowProperty(display, window, property, 0, 4096, False, type, &actual_type, &format,
                            &count, &bytes_after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit values over as longs.
        if (actual_type == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            out.assign(longs, longs + count);
        }
        x.Free(data);
    }
    return out;
}

}  // namespace

bool window_manager_does_full_screen(const SdlLibrary& sdl, SDL_Window* window) {
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    const Xlib* x = xlib();
    if (x == nullptr) return true;
    Display* display = info.info.x11.display;
    // The window manager's own window, named on the root window and naming itself, and the
    // states it supports (EWMH).
    const Atom check = x->InternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = x->InternAtom(display, "_NET_SUPPORTED", False);
    const Atom full_screen = x->InternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Window root = x->RootWindowOf(display);
    // SDL's requests first, under SDL's own error handler; then ours under one that counts.
    x->Sync(display, False);
    x_errors = 0;
    const auto sdl_handler = x->SetErrorHandler(count_x_error);
    const std::vector<unsigned long> manager = values(*x, display, root, check, XA_WINDOW);
    bool does = false;
    if (manager.size() == 1) {
        const std::vector<unsigned long> itself = values(*x, display, manager[0], check, XA_WINDOW);
        const std::vector<unsigned long> states = values(*x, display, root, supported, XA_ATOM);
        does = itself == manager &&
               std::find(states.begin(), states.end(), full_screen) != states.end();
    }
    x->Sync(display, False);
    x->SetErrorHandler(sdl_handler);
    return does && x_errors == 0;
}

}  // namespace nb::host
