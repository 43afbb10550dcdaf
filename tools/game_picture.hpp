// The game screen as the pixel picture draws it, and images cut and scaled from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/text_picture.hpp"

namespace nb::tools {

// Plays the game on the script host until its board shows and the program looks at the mouse,
// draws that screen into `picture` and ends the game with Escape. An empty string when it
// worked, otherwise what went wrong.
std::string draw_game_screen(host::TextPicture& picture);

// The pixel rectangle of the 4 x 4 grid of cells on the 40-column game screen, frames included.
host::Rect board_area();

// `from` of the frame scaled to width x height, nearest neighbour.
std::vector<std::uint32_t> scaled(const host::Frame& frame, const host::Rect& from, int width,
                                  int height);

}  // namespace nb::tools
