// The PC's screen as plain UTF-8 text, a line a row ended by LF, every cell as its code page 437
// glyph: what a front end prints or shows where it has no picture of its own.
#pragma once

#include <cstdint>
#include <string>

#include "pc/video.hpp"

namespace nb::host {

enum class ScreenTextForm : std::uint8_t {
    report,   // rows from the top to the last that shows a character, each up to its last one
    console,  // the same, and down to the cursor's row at least (the host's own screen)
    grid,     // every row, every cell
};

std::string screen_text(const pc::VideoAdapter& video, ScreenTextForm form);

// A cell that shows nothing: space, and the codes 0 and FFh, which the font draws blank.
inline bool blank_code(std::uint8_t code) {
    return code == 0 || code == ' ' || code == 0xFF;
}

}  // namespace nb::host
