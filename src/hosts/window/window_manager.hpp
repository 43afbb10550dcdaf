// Whether the window's display has someone to take it to full screen. SDL's desktop full screen
// asks the window manager (on X11, the _NET_WM_STATE_FULLSCREEN state of the EWMH conventions)
// and draws for the whole display at once, whether or not it is done: on a bare X session (a
// kiosk, a console login that starts X) nobody does it, the window keeps its size and the
// picture is cut.
#pragma once

#include <SDL.h>

#include "sdl/sdl_library.hpp"

namespace nb::host {

// True where asking works: an X window manager that names itself on the root window and lists
// the full-screen state among those it supports, and any other window system (a Wayland
// compositor does it always; SDL's offscreen driver has no one to ask). False on X11 without
// such a window manager: the window then takes the display's size itself.
bool window_manager_does_full_screen(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace nb::host
