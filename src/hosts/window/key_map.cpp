#include "hosts/window/key_map.hpp"

#include <array>
#include <cstdint>

#include "text/cp437.hpp"

namespace nb::host {

namespace {

// A key the PC gives as 0 and a scan code, with the scan code it has alone and with Shift,
// Ctrl or Alt held. 0: the PC's keyboard gives nothing for it.
struct ExtendedKey {
    SDL_Keycode key;
    std::uint8_t plain;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

// clang-format off
constexpr std::array<ExtendedKey, 22> EXTENDED_KEYS = {{
    //  key           plain  shift  ctrl   alt
    {SDLK_F1,         0x3B,  0x54,  0x5E,  0x68},
    {SDLK_F2,         0x3C,  0x55,  0x5F,  0x69},
    {SDLK_F3,         0x3D,  0x56,  0x60,  0x6A},
    {SDLK_F4,         0x3E,  0x57,  0x61,  0x6B},
    {SDLK_F5,         0x3F,  0x58,  0x62,  0x6C},
    {SDLK_F6,         0x40,  0x59,  0x63,  0x6D},
    {SDLK_F7,         0x41,  0x5A,  0x64,  0x6E},
    {SDLK_F8,         0x42,  0x5B,  0x65,  0x6F},
    {SDLK_F9,         0x43,  0x5C,  0x66,  0x70},
    {SDLK_F10,        0x44,  0x5D,  0x67,  0x71},
    {SDLK_F11,        0x85,  0x87,  0x89,  0x8B},
    {SDLK_F12,        0x86,  0x88,  0x8A,  0x8C},
    {SDLK_HOME,       0x47,  0x47,  0x77,  0x97},
    {SDLK_UP,         0x48,  0x48,  0x8D,  0x98},
    {SDLK_PAGEUP,     0x49,  0x49,  0x84,  0x99},
    {SDLK_LEFT,       0x4B,  0x4B,  0x73,  0x9B},
    {SDLK_RIGHT,      0x4D,  0x4D,  0x74,  0x9D},
    {SDLK_END,        0x4F,  0x4F,  0x75,  0x9F},
    {SDLK_DOWN,       0x50,  0x50,  0x91,  0xA0},
    {SDLK_PAGEDOWN,   0x51,  0x51,  0x76,  0xA1},
    {SDLK_INSERT,     0x52,  0x52,  0x92,  0xA2},
    {SDLK_DELETE,     0x53,  0x53,  0x93,  0xA3},
}};
// clang-format on

// A key that gives a character code, alone and with Shift or Ctrl; with Alt, 0 and a scan
// code. 0 in a code column: the PC's keyboard gives nothing for it.
struct ControlKey {
    SDL_Keycode key;
    std::uint8_t plain;
    std::uint8_t shift;  // 0 and this scan code when `shift_extended`
    bool shift_extended;
    std::uint8_t ctrl;
    std::uint8_t alt_scan;
};

// clang-format off
constexpr std::array<ControlKey, 5> CONTROL_KEYS = {{
    //  key           plain  shift  (0+scan)  ctrl   alt scan
    {SDLK_RETURN,     13,    13,    false,    10,    0x1C},
    {SDLK_KP_ENTER,   13,    13,    false,    10,    0xA6},
    {SDLK_BACKSPACE,  8,     8,     false,    127,   0x0E},
    {SDLK_TAB,        9,     0x0F,  true,     0,     0},
    {SDLK_ESCAPE,     27,    27,    false,    27,    0x01},
}};
// clang-format on

// The scan codes of the letter keys, a to z, and of the digit keys 1 to 9 and 0: what the PC
// gives, after a 0, for Alt and that key.
// clang-format off
constexpr std::array<std::uint8_t, 26> LETTER_SCANS = {
    //  a     b     c     d     e     f     g     h     i     j     k     l     m
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    //  n     o     p     q     r     s     t     u     v     w     x     y     z
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// clang-format on
constexpr std::uint8_t ALT_DIGIT_ONE = 0x78;  // Alt+1 ... Alt+9, then Alt+0 at 0x81

// Ctrl and a key that is a character: the control codes of the letters and of [ \ ].
constexpr std::array<std::pair<SDL_Keycode, std::uint8_t>, 3> CTRL_PUNCTUATION = {{
    {SDLK_LEFTBRACKET, 27},
    {SDLK_BACKSLASH, 28},
    {SDLK_RIGHTBRACKET, 29},
}};

WindowKey own(WindowKey::Kind kind) {
    return {kind, {}};
}

WindowKey pc_key(std::uint8_t code, std::uint8_t scan = 0) {
    return {WindowKey::Kind::pc_key, {code, scan}};
}

WindowKey extended(std::uint8_t scan) {
    return scan == 0 ? WindowKey{} : pc_key(0, scan);
}

}  // namespace

WindowKey window_key(SDL_Keycode key, Uint16 modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // AltGr (the mode key) types characters; it is no Alt.
    const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & KMOD_MODE) == 0;

    // The window's own keys.
    if (key == SDLK_F11 && !shift && !ctrl && !alt) return own(WindowKey::Kind::toggle_full_screen);
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt) {
        return own(WindowKey::Kind::toggle_full_screen);
    }
    if (key == SDLK_PAUSE && ctrl) return own(WindowKey::Kind::break_key);

    for (const ExtendedKey& e : EXTENDED_KEYS) {
        if (e.key != key) continue;
        return extended(alt ? e.alt : ctrl ? e.ctrl : shift ? e.shift : e.plain);
    }
    for (const ControlKey& c : CONTROL_KEYS) {
        if (c.key != key) continue;
        if (alt) return extended(c.alt_scan);
        if (ctrl) return c.ctrl == 0 ? WindowKey{} : pc_key(c.ctrl);
        if (shift) return c.shift_extended ? pc_key(0, c.shift) : pc_key(c.shift);
        return pc_key(c.plain);
    }
    // Characters come as typed text unless Ctrl or Alt makes them something else.
    if (alt && !ctrl) {
        if (key >= SDLK_a && key <= SDLK_z)
            return pc_key(0, LETTER_SCANS[static_cast<std::size_t>(key - SDLK_a)]);
        if (key >= SDLK_1 && key <= SDLK_9) {
            return pc_key(0, static_cast<std::uint8_t>(ALT_DIGIT_ONE + (key - SDLK_1)));
        }
        if (key == SDLK_0) return pc_key(0, ALT_DIGIT_ONE + 9);
        return {};
    }
    if (ctrl && !alt) {
        if (key >= SDLK_a && key <= SDLK_z) {
            return pc_key(static_cast<std::uint8_t>(key - SDLK_a + 1));
        }
        for (const auto& [k, code] : CTRL_PUNCTUATION) {
            if (k == key) return pc_key(code);
        }
    }
    return {};
}

std::string text_to_pc_codes(std::string_view utf8) {
    const std::string codes = utf8_to_cp437(utf8, '\0');
    std::string out;
    for (const char c : codes) {
        // Control codes come from key presses only; typed text never brings them.
        const auto code = static_cast<std::uint8_t>(c);
        if (code >= 32 && code != 127) out.push_back(c);
    }
    return out;
}

}  // namespace nb::host
