// The run's one random generator, and what the game draws from it.
#pragma once

#include <cstdint>
#include <functional>

#include "game/board.hpp"

namespace nb {

// A uniform real in [0, 1), never 1, with 53 bits of resolution. Each call advances the
// generator.
double random_real();

// An integer from low to high inclusive, each equally likely; one draw. 0 without a draw when
// low > high.
std::int16_t random_between(std::int16_t low, std::int16_t high);

// Exchanges every position in turn with any of the 16: exactly 16 draws.
void shuffle_board(Board& b);

// What random_real returns. An empty function (the default) is the run's generator; tests set
// their own values here.
using RandomSource = std::function<double()>;
void set_random_source(RandomSource source);

}  // namespace nb
