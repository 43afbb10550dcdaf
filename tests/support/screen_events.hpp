// The PC's screen events by hand, for the tests of what a host makes of its own screen (the
// terminal's plain lines, the console's lines).
#pragma once

#include <cstdint>

#include "pc/machine.hpp"

namespace nb::test {

inline pc::ScreenEvent put(int column, int row, char ch, std::uint8_t attr = 0x07) {
    pc::ScreenEvent e;
    e.kind = pc::ScreenEvent::Kind::put;
    e.column = static_cast<std::int16_t>(column);
    e.row = static_cast<std::int16_t>(row);
    e.ch = static_cast<std::uint8_t>(ch);
    e.attr = attr;
    return e;
}

inline pc::ScreenEvent cursor(int column, int row) {
    pc::ScreenEvent e;
    e.kind = pc::ScreenEvent::Kind::cursor;
    e.column = static_cast<std::int16_t>(column);
    e.row = static_cast<std::int16_t>(row);
    return e;
}

// The whole 80-column screen scrolled up by `lines`.
inline pc::ScreenEvent scroll(int lines) {
    pc::ScreenEvent e;
    e.kind = pc::ScreenEvent::Kind::scroll;
    e.right = 79;
    e.bottom = 24;
    e.lines = static_cast<std::uint8_t>(lines);
    return e;
}

}  // namespace nb::test
