// The window's display going away under it (a dropped ssh -X, the X server or the Wayland
// compositor ended): the session ends as it does when the terminal goes away.
//
// X11: Xlib tells of a lost connection only through its IO error handler, called from inside
// whichever call found the loss, and ends the process with its own message when the handler
// returns. From then on Xlib's state for the display is broken, and SDL's video with it. The
// handler installed here never returns: it runs the end it was given, which must touch neither
// Xlib nor SDL's video and must end the process itself (the end of the session, the recording
// completed, the program's own message); should that end return, the process ends there with
// 128 + SIGHUP, as after a hang-up.
//
// An X protocol error (a request on a window another program destroyed, `xdotool windowclose`)
// is answered the same way: Xlib's own handler would print its report and end the process with
// exit code 1; the handler installed here runs the same end, told which error came.
//
// Wayland: SDL sees the compositor's end as a failed connection and sends a quit event; calls
// on the connection go on failing harmlessly, so the session ends in the usual way.
// wayland_connection_failed() tells that quit from any other.
#pragma once

#include <SDL.h>

#include <string>

#include "sdl/sdl_library.hpp"

namespace nb::host {

// What runs when the X connection is lost (x_error 0) or the display reports a protocol error
// (its code: BadWindow ...). It must not return.
using DisplayLost = void (*)(void* context, int x_error);

// Xlib's IO error handler and its error handler are `lost` from now until
// stop_watching_x_display(), wherever SDL's video stands (it may be starting). Needs libX11 loaded
// (SDL's X11 driver loads it), or loads it when `load` is set: before SDL's video starts. One watch
// for the process at a time.
void watch_x_display(DisplayLost lost, void* context, bool load);
// Xlib's handlers as they were before; after SDL's video has stopped (its last X call is done).
void stop_watching_x_display();
// The window is being closed: from here to stop_watching_x_display() a protocol error is one
// of the teardown's own (a request SDL makes on the window it has just destroyed, found when its
// video stops) and is let pass; a lost connection still ends the process.
void window_closing();

// Whether the Wayland connection of `window` has failed; false on any other window system.
bool wayland_connection_failed(const SdlLibrary& sdl, SDL_Window* window);

// An X protocol error's name ("BadWindow"), or its number for an extension's.
std::string x_error_name(int x_error);

// The display SDL's video is on, as the environment names it ("DISPLAY=:0"), for messages.
std::string display_name(const SdlLibrary& sdl);

}  // namespace nb::host
