#include "hosts/window/display_loss.hpp"

#include <SDL_syswm.h>  // X11's own headers with it
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "text/utf8.hpp"

namespace nb::host {

namespace {

constexpr int HANG_UP_EXIT = 128 + SIGHUP;

// The watch; one for the process, on the game's thread (the only one that calls SDL's video).
DisplayLost lost_end = nullptr;
void* lost_context = nullptr;
bool watching = false;
bool closing = false;
XIOErrorHandler handler_before = nullptr;
XErrorHandler error_handler_before = nullptr;
decltype(&::XSetIOErrorHandler) set_io_error_handler = nullptr;
decltype(&::XSetErrorHandler) set_error_handler = nullptr;

// Xlib calls it with the display's lock given up, from inside the call that found the loss;
// whatever it does next, on return, is to end the process. Nothing returns into it.
[[noreturn]] int end_on_lost_connection(Display*) {
    if (lost_end != nullptr) lost_end(lost_context, 0);
    _exit(HANG_UP_EXIT);
}

// Called as the reply or event that reports the error is read, with the display's lock given
// up. Xlib's state is sound, but SDL's video would go on with a window that may not be there:
// the end is the same as the connection's. Xlib's own handler would print its report (where
// standard error may be silenced while the sound library runs) and exit with 1, during the
// window's own close too: there the error is let pass.
int end_on_protocol_error(Display*, XErrorEvent* error) {
    if (closing) return 0;
    if (lost_end != nullptr)
        lost_end(lost_context, error->error_code != 0 ? error->error_code : -1);
    _exit(HANG_UP_EXIT);
}

// The copy of libX11 that SDL's X11 driver loads (the same one when loaded here first).
bool find_xlib(bool load) {
    if (set_io_error_handler != nullptr) return true;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | (load ? 0 : RTLD_NOLOAD));
    if (library == nullptr) return false;
    set_io_error_handler =
        reinterpret_cast<decltype(set_io_error_handler)>(dlsym(library, "XSetIOErrorHandler"));
    set_error_handler =
        reinterpret_cast<decltype(set_error_handler)>(dlsym(library, "XSetErrorHandler"));
    if (set_io_error_handler == nullptr || set_error_handler == nullptr) {
        set_io_error_handler = nullptr;
        return false;
    }
    return true;
}

}  // namespace

void watch_x_display(DisplayLost lost, void* context, bool load) {
    lost_end = lost;
    lost_context = context;
    if (!find_xlib(load)) return;
    // Installed again after SDL's video has started, in case it put in a handler of its own;
    // the one to go back to is the one found first.
    const XIOErrorHandler previous = set_io_error_handler(end_on_lost_connection);
    const XErrorHandler previous_error = set_error_handler(end_on_protocol_error);
    if (!watching) {
        handler_before = previous;
        error_handler_before = previous_error;
    }
    watching = true;
}

void window_closing() {
    closing = watching;
}

void stop_watching_x_display() {
    if (watching) {
        set_io_error_handler(handler_before);
        set_error_handler(error_handler_before);
    }
    watching = false;
    closing = false;
    lost_end = nullptr;
    lost_context = nullptr;
}

bool wayland_connection_failed(const SdlLibrary& sdl, SDL_Window* window) {
    using GetError = int (*)(wl_display*);
    static const GetError get_error = [] {
        void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        return library == nullptr
                   ? nullptr
                   : reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
    }();
    if (window == nullptr || get_error == nullptr) return false;
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr) {
        return false;
    }
    return get_error(info.info.wl.display) != 0;
}

std::string x_error_name(int x_error) {
    switch (x_error) {
        case BadRequest:
            return "BadRequest";
        case BadValue:
            return "BadValue";
        case BadWindow:
            return "BadWindow";
        case BadPixmap:
            return "BadPixmap";
        case BadAtom:
            return "BadAtom";
        case BadCursor:
            return "BadCursor";
        case BadFont:
            return "BadFont";
        case BadMatch:
            return "BadMatch";
        case BadDrawable:
            return "BadDrawable";
        case BadAccess:
            return "BadAccess";
        case BadAlloc:
            return "BadAlloc";
        case BadColor:
            return "BadColor";
        case BadGC:
            return "BadGC";
        case BadIDChoice:
            return "BadIDChoice";
        case BadName:
            return "BadName";
        case BadLength:
            return "BadLength";
        case BadImplementation:
            return "BadImplementation";
        default:
            return "error " + std::to_string(x_error);
    }
}

std::string display_name(const SdlLibrary& sdl) {
    const char* variable = nullptr;
    if (video_driver_is(sdl, "x11")) variable = "DISPLAY";
    if (video_driver_is(sdl, "wayland")) variable = "WAYLAND_DISPLAY";
    if (variable == nullptr) {
        const char* driver = sdl.GetCurrentVideoDriver();
        return driver != nullptr ? printable(driver) : "";
    }
    const char* value = std::getenv(variable);
    return std::string(variable) + "=" + printable(value != nullptr ? value : "");
}

}  // namespace nb::host
