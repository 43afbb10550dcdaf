// The game: its turns, its chance, and the state a fresh run starts from.
#pragma once

#include <cstdint>

namespace nb {

// Plays turns until the player stops.
void play_turns();

// Seeds the run's one random generator; start-up calls it once, from the clock.
void seed_random(std::uint32_t seed);

// Puts the game's global tables back as a fresh process has them (every window's line count 0,
// the board 0 to 15 in order).
void reset_game_state();

// What cell_at gives for a position in no cell's interior.
inline constexpr std::int16_t NO_CELL = -1;

// The grid cell (1-16) whose interior holds the mouse position, in mouse_read's units: row the
// 0-based screen row, column twice the 0-based screen column. Frames do not count.
std::int16_t cell_at(std::uint16_t row, std::uint16_t column);

}  // namespace nb
