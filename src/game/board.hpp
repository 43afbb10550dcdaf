// The board (which number each grid cell shows) and the fixed parts of the game screen.
#pragma once

#include <array>
#include <cstdint>

#include "devices/text.hpp"

namespace nb {

inline constexpr std::int16_t CELL_COUNT = 16;

// board[i - 1] is the number in grid cell i (window i); always a permutation of 0-15.
using Board = std::array<std::int16_t, CELL_COUNT>;
extern Board board;

// The title line, as it stands in the title bar.
inline const Text TITLE_TEXT = "NUMBLITZ, by Team Blitz, 14-Apr-98";

// The labels above the four boxes, and the frame and blank interior of all 21 windows.
// Relies on the light grey ground that start-up cleared the screen to.
void draw_board();

// The title text in the title bar.
void draw_title();

// The board back to 0-15 in order, as at program start.
void reset_board();

}  // namespace nb
