// Placeholder until the game lands.
#include "game/turns.hpp"

namespace nb {
void play_turns() {}
void seed_random(std::uint32_t) {}
void reset_game_state() {}
}  // namespace nb
