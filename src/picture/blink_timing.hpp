// The adapter's blink timing: at its 70 frames a second the text cursor turns on or off every
// 8 frames and blinking characters every 16 (about 2.2 blinks a second).
#pragma once

#include <cstdint>

#include "picture/cell_look.hpp"

namespace nb::host {

inline constexpr std::uint64_t FRAMES_PER_SECOND = 70;
inline constexpr std::uint64_t CURSOR_FRAMES = 8;      // frames in each cursor phase
inline constexpr std::uint64_t CHARACTER_FRAMES = 16;  // frames in each character phase

// The phases at `time_us` on the host's clock; both start on at 0.
BlinkPhases blink_phases_at(std::uint64_t time_us);

// The first time after `time_us` at which a phase changes: when a host draws again.
std::uint64_t next_blink_change_us(std::uint64_t time_us);

}  // namespace nb::host
