#include "pc/keys.hpp"

#include <array>

namespace nb::pc {

namespace {

// An extended key: 0 and this scan code.
constexpr KeyEntry x(std::uint8_t scan) {
    return {0, scan};
}
// A character code.
constexpr KeyEntry c(std::uint8_t code) {
    return {code, 0};
}
constexpr KeyEntry NOTHING{0, 0};

struct KeyCodes {
    KeyEntry plain, shift, ctrl, alt;
};

// clang-format off
// In the order of Key.
constexpr std::array<KeyCodes, 27> KEY_CODES = {{
    //  plain       shift        ctrl         alt
    {x(0x3B),    x(0x54),     x(0x5E),     x(0x68)},   // F1
    {x(0x3C),    x(0x55),     x(0x5F),     x(0x69)},   // F2
    {x(0x3D),    x(0x56),     x(0x60),     x(0x6A)},   // F3
    {x(0x3E),    x(0x57),     x(0x61),     x(0x6B)},   // F4
    {x(0x3F),    x(0x58),     x(0x62),     x(0x6C)},   // F5
    {x(0x40),    x(0x59),     x(0x63),     x(0x6D)},   // F6
    {x(0x41),    x(0x5A),     x(0x64),     x(0x6E)},   // F7
    {x(0x42),    x(0x5B),     x(0x65),     x(0x6F)},   // F8
    {x(0x43),    x(0x5C),     x(0x66),     x(0x70)},   // F9
    {x(0x44),    x(0x5D),     x(0x67),     x(0x71)},   // F10
    {x(0x85),    x(0x87),     x(0x89),     x(0x8B)},   // F11, enhanced keyboard
    {x(0x86),    x(0x88),     x(0x8A),     x(0x8C)},   // F12, enhanced keyboard
    {x(0x47),    x(0x47),     x(0x77),     x(0x97)},   // Home
    {x(0x48),    x(0x48),     x(0x8D),     x(0x98)},   // Up
    {x(0x49),    x(0x49),     x(0x84),     x(0x99)},   // Page Up
    {x(0x4B),    x(0x4B),     x(0x73),     x(0x9B)},   // Left
    {x(0x4D),    x(0x4D),     x(0x74),     x(0x9D)},   // Right
    {x(0x4F),    x(0x4F),     x(0x75),     x(0x9F)},   // End
    {x(0x50),    x(0x50),     x(0x91),     x(0xA0)},   // Down
    {x(0x51),    x(0x51),     x(0x76),     x(0xA1)},   // Page Down
    {x(0x52),    x(0x52),     x(0x92),     x(0xA2)},   // Insert
    {x(0x53),    x(0x53),     x(0x93),     x(0xA3)},   // Delete
    {c(13),      c(13),       c(10),       x(0x1C)},   // Enter
    {c(13),      c(13),       c(10),       x(0xA6)},   // Enter of the keypad
    {c(8),       c(8),        c(127),      x(0x0E)},   // Backspace
    {c(9),       x(0x0F),     NOTHING,     x(0xA5)},   // Tab (Shift+Tab: 0/0Fh)
    {c(27),      c(27),       c(27),       x(0x01)},   // Escape
}};

// Alt and a character key of the US layout: the key's two characters and its scan code.
struct AltKey {
    char plain;
    char shifted;
    std::uint8_t scan;
};
constexpr std::uint8_t DROPPED = 0;
constexpr std::array<AltKey, 47> ALT_KEYS = {{
    {'1', '!', 0x78}, {'2', '@', 0x79}, {'3', '#', 0x7A}, {'4', '$', 0x7B}, {'5', '%', 0x7C},
    {'6', '^', 0x7D}, {'7', '&', 0x7E}, {'8', '*', 0x7F}, {'9', '(', 0x80}, {'0', ')', 0x81},
    {'-', '_', 0x82}, {'=', '+', 0x83},
    {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},
    {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19},
    {'[', '{', 0x1A}, {']', '}', DROPPED},                                   // enhanced keyboard
    {'a', 'A', 0x1E}, {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},
    {'h', 'H', 0x23}, {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26},
    {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29}, {'\\', '|', 0x2B}, // enhanced keyboard
    {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F}, {'b', 'B', 0x30},
    {'n', 'N', 0x31}, {'m', 'M', 0x32},
    {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},                    // enhanced keyboard
}};
// clang-format on

}  // namespace

std::optional<KeyEntry> key_entry(Key key, Held held) {
    const KeyCodes& codes = KEY_CODES[static_cast<std::size_t>(key)];
    const KeyEntry entry = held == Held::alt     ? codes.alt
                           : held == Held::ctrl  ? codes.ctrl
                           : held == Held::shift ? codes.shift
                                                 : codes.plain;
    if (entry == NOTHING) return std::nullopt;
    return entry;
}

std::optional<std::uint8_t> alt_scan(char ch) {
    for (const AltKey& k : ALT_KEYS) {
        if (ch == k.plain || ch == k.shifted) return k.scan;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> ctrl_code(char ch) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 1);
    if (code >= '@' && code <= '_') return static_cast<std::uint8_t>(code & 0x1F);
    return std::nullopt;
}

}  // namespace nb::pc
