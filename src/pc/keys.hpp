// The PC keyboard's codes, as its keyboard BIOS puts them in the type-ahead buffer: a character
// code, or 0 and a scan code for an extended key. Written once here; every front end maps its
// own key names (terminal bytes, window key codes, page key names) onto these.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/machine.hpp"

namespace nb::pc {

// The keys that are no characters of their own, or whose codes change with Ctrl or Alt.
enum class Key : std::uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
    enter,
    keypad_enter,
    backspace,
    tab,
    escape,
};

enum class Held : std::uint8_t { none, shift, ctrl, alt };

// What the keyboard gives for `key` with `held` (of Shift, Ctrl and Alt, the last named wins:
// Alt over Ctrl over Shift); nullopt where it gives nothing (Ctrl+Tab, for one).
std::optional<KeyEntry> key_entry(Key key, Held held = Held::none);

// Alt and the key that types `ch` on the US layout, either case: 0 and the key's scan code.
// nullopt: the key has no Alt code (a space, a control character); 0 as the scan code: the
// keyboard gives an Alt code the program must not see (Alt+], 0/1Bh, which a turn would read as
// Escape), so the key gives nothing.
std::optional<std::uint8_t> alt_scan(char ch);

// Ctrl and a character: the control code of a letter (either case) or of @ [ \ ] ^ _; nullopt
// for any other character.
std::optional<std::uint8_t> ctrl_code(char ch);

}  // namespace nb::pc
