// The Win32 window's keys as the PC's keyboard gives them: what a key press (a virtual-key code
// of WM_KEYDOWN or WM_SYSKEYDOWN, with the modifiers held) or a typed character (WM_CHAR, one
// UTF-16 unit) means to the PC, and the window's own keys. Plain data, no Windows header: the
// tests run it on every system.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.hpp"

namespace nb::host {

// Windows' virtual-key codes of the keys the window looks at (WinUser.h gives the same
// numbers; the window's own file checks that they agree).
namespace vk {
inline constexpr unsigned BACK = 0x08;
inline constexpr unsigned TAB = 0x09;
inline constexpr unsigned RETURN = 0x0D;
inline constexpr unsigned CANCEL = 0x03;  // Ctrl+Pause (Ctrl+Break) comes as this
inline constexpr unsigned PAUSE = 0x13;
inline constexpr unsigned ESCAPE = 0x1B;
inline constexpr unsigned SPACE = 0x20;
inline constexpr unsigned PRIOR = 0x21;  // Page Up
inline constexpr unsigned NEXT = 0x22;   // Page Down
inline constexpr unsigned END = 0x23;
inline constexpr unsigned HOME = 0x24;
inline constexpr unsigned LEFT = 0x25;
inline constexpr unsigned UP = 0x26;
inline constexpr unsigned RIGHT = 0x27;
inline constexpr unsigned DOWN = 0x28;
inline constexpr unsigned INSERT = 0x2D;
inline constexpr unsigned DELETE_KEY = 0x2E;  // VK_DELETE
inline constexpr unsigned F1 = 0x70;          // F2 to F12 follow
inline constexpr unsigned F4 = 0x73;
inline constexpr unsigned F11 = 0x7A;
inline constexpr unsigned F12 = 0x7B;
// Letters and digits are their own upper-case ASCII codes ('A', '0'); the punctuation keys of
// the US layout:
inline constexpr unsigned OEM_1 = 0xBA;       // ; :
inline constexpr unsigned OEM_PLUS = 0xBB;    // = +
inline constexpr unsigned OEM_COMMA = 0xBC;   // , <
inline constexpr unsigned OEM_MINUS = 0xBD;   // - _
inline constexpr unsigned OEM_PERIOD = 0xBE;  // . >
inline constexpr unsigned OEM_2 = 0xBF;       // / ?
inline constexpr unsigned OEM_3 = 0xC0;       // ` ~
inline constexpr unsigned OEM_4 = 0xDB;       // [ {
inline constexpr unsigned OEM_5 = 0xDC;       // \ |
inline constexpr unsigned OEM_6 = 0xDD;       // ] }
inline constexpr unsigned OEM_7 = 0xDE;       // ' "
}  // namespace vk

// The modifiers held with a key press. Windows sends AltGr as Ctrl and Alt together; it types
// characters.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct Win32Key {
    enum class Kind : std::uint8_t {
        none,                // nothing for the PC: WM_CHAR brings it, or the PC has no such key
        pc_key,              // `key` goes to the PC's keyboard
        break_key,           // Ctrl+Pause, the PC's Ctrl-Break
        toggle_full_screen,  // F11 or Alt+Enter
        system,              // the system's own (Alt+F4 closes, Alt+Space opens the menu)
    };
    Kind kind = Kind::none;
    pc::KeyEntry key;
    friend bool operator==(const Win32Key&, const Win32Key&) = default;
};

// A key press: `virtual_key` as WM_KEYDOWN gives it, `extended` its lParam's bit 24 (the
// keypad's Enter). Characters come as WM_CHAR unless Ctrl or Alt alone is held.
Win32Key win32_key(unsigned virtual_key, bool extended, KeyModifiers held);

// A typed character (WM_CHAR's UTF-16 unit) as a code page 437 code; nothing for control codes
// (key presses bring those), the halves of a surrogate pair and characters the code page lacks.
std::optional<std::uint8_t> typed_pc_code(char16_t unit);

}  // namespace nb::host
