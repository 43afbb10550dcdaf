// The register set that a software interrupt takes and gives back.
#pragma once

#include <cstdint>

namespace nb::pc {

struct Registers {
    std::uint16_t ax = 0;
    std::uint16_t bx = 0;
    std::uint16_t cx = 0;
    std::uint16_t dx = 0;
    std::uint16_t bp = 0;
    std::uint16_t si = 0;
    std::uint16_t di = 0;
    std::uint16_t ds = 0;
    std::uint16_t es = 0;
    std::uint16_t flags = 0;
};

// The zero flag, the only flag the services here report through.
inline constexpr std::uint16_t FLAG_ZERO = 0x0040;

inline constexpr std::uint8_t high_byte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}
inline constexpr std::uint8_t low_byte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFF);
}
inline constexpr std::uint16_t make_word(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>((high << 8) | low);
}
inline void set_high(std::uint16_t& word, std::uint8_t value) {
    word = make_word(value, low_byte(word));
}
inline void set_low(std::uint16_t& word, std::uint8_t value) {
    word = make_word(high_byte(word), value);
}

// Interrupt numbers of the services the machine offers.
enum class Interrupt : std::uint8_t {
    video_bios = 0x10,
    keyboard_bios = 0x16,
    dos = 0x21,
    mouse_driver = 0x33,
};

}  // namespace nb::pc
