// The window's keys as the PC's keyboard gives them: what a key press (SDL keycode and
// modifiers) or typed text means to the PC, and the window's own keys.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>

#include "pc/machine.hpp"

namespace nb::host {

struct WindowKey {
    enum class Kind : std::uint8_t {
        none,                // nothing for the PC: typed text brings it, or the PC has no such key
        pc_key,              // `key` goes to the PC's keyboard
        break_key,           // Ctrl+Pause, the PC's Ctrl-Break
        toggle_full_screen,  // F11 or Alt+Enter
    };
    Kind kind = Kind::none;
    pc::KeyEntry key;
    friend bool operator==(const WindowKey&, const WindowKey&) = default;
};

// A key press. Characters come as typed text (text_to_pc_codes) unless Ctrl or Alt is held.
WindowKey window_key(SDL_Keycode key, Uint16 modifiers);

// Typed text (UTF-8) as code page 437 codes; characters the code page lacks are dropped.
std::string text_to_pc_codes(std::string_view utf8);

}  // namespace nb::host
