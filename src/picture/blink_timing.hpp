// The adapter's blink timing: at its 70 frames a second the text cursor turns on or off every
// 8 frames and blinking characters every 16 (about 2.2 blinks a second).
#pragma once

#include <cstdint>

#include "pc/video.hpp"
#include "picture/cell_look.hpp"

namespace nb::host {

inline constexpr std::uint64_t FRAMES_PER_SECOND = 70;
inline constexpr std::uint64_t CURSOR_FRAMES = 8;      // frames in each cursor phase
inline constexpr std::uint64_t CHARACTER_FRAMES = 16;  // frames in each character phase

// The phases at `time_us` on the host's clock; both start on at 0.
BlinkPhases blink_phases_at(std::uint64_t time_us);

// The first time after `time_us` at which a phase changes: when a host draws again.
std::uint64_t next_blink_change_us(std::uint64_t time_us);

// Whether the picture of the adapter's screen changes with the phases at all: a cursor shows on
// the screen, or the attribute's top bit means blink and a cell has it. A host with nothing
// blinking need not draw at the phase changes.
bool screen_blinks(const pc::VideoAdapter& video);

}  // namespace nb::host
