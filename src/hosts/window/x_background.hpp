// The window's background as the X server keeps it: black, painted by the server itself
// wherever the window shows no picture, so the program's own pixels outside the picture are
// never drawn, touched or sent (a window far larger than its picture costs nothing for the
// rest).
#pragma once

#include <SDL.h>

#include "sdl/sdl_library.hpp"

namespace nb::host {

// Makes the X window behind `window` black where nothing is drawn, cleared so at once; false
// on any other window system (the program then paints the rest of its surface itself).
bool keep_x_background_black(const SdlLibrary& sdl, SDL_Window* window);

}  // namespace nb::host
