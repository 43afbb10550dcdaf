// The console's keys as the PC's keyboard gives them: a key event of ReadConsoleInputW (its
// virtual key code, its character and the control keys held) as a code page 437 code or an
// extended key (code 0 and its scan code). Portable: the Linux build tests it beside the other
// front ends' keys.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.hpp"

namespace nb::host {

// The fields of a KEY_EVENT_RECORD that say which key it is, for a key going down.
struct ConsoleKey {
    std::uint16_t virtual_key = 0;  // wVirtualKeyCode: VK_RETURN, 'A', VK_F1, ...
    char16_t ch = 0;                // uChar.UnicodeChar (0 for keys that type nothing)
    std::uint32_t control = 0;      // dwControlKeyState
};

// dwControlKeyState's bits, as Windows defines them.
namespace console_state {
inline constexpr std::uint32_t RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t LEFT_ALT = 0x0002;
inline constexpr std::uint32_t RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t SHIFT = 0x0010;
inline constexpr std::uint32_t ENHANCED = 0x0100;  // the keypad's Enter, the grey arrows ...
}  // namespace console_state

// Nothing for keys the PC's keyboard buffer never sees (Shift alone, Ctrl alone, ...), for
// characters code page 437 lacks, and for Alt with a key that has no Alt code. Ctrl with the
// right Alt is AltGr: the character it types.
std::optional<pc::KeyEntry> console_key_entry(const ConsoleKey& key);

}  // namespace nb::host
