#include "game/chance.hpp"

#include <cmath>
#include <utility>

#include "game/turns.hpp"

namespace nb {

namespace {

// splitmix64: a 64-bit state stepped by a fixed odd constant and mixed on output. Every 32-bit
// seed starts a different sequence.
std::uint64_t generator_state = 0;

std::uint64_t next_random_bits() {
    generator_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = generator_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

RandomSource random_source;

}  // namespace

void seed_random(std::uint32_t seed) {
    generator_state = seed;
}

void set_random_source(RandomSource source) {
    random_source = std::move(source);
}

double random_real() {
    if (random_source) return random_source();
    // The top 53 bits as a fraction: at most 1 - 2^-53, never 1.
    return static_cast<double>(next_random_bits() >> 11) * 0x1.0p-53;
}

std::int16_t random_between(std::int16_t low, std::int16_t high) {
    if (low > high) return 0;
    const double r = random_real();
    const double span = (static_cast<double>(high) - low) + 1;  // cannot overflow
    return static_cast<std::int16_t>(low + std::trunc(r * span));
}

void shuffle_board(Board& b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto j = static_cast<std::size_t>(random_between(1, CELL_COUNT) - 1);
        std::swap(b[i], b[j]);
    }
}

}  // namespace nb
