#include "hosts/console_parts/console_keys.hpp"

#include <array>
#include <utility>

#include "pc/keys.hpp"
#include "text/cp437.hpp"

namespace nb::host {

namespace {

// The virtual key codes of the PC's keys that are no plain characters.
// clang-format off
constexpr std::array<std::pair<std::uint16_t, pc::Key>, 26> NAMED_KEYS = {{
    {0x70, pc::Key::f1},    {0x71, pc::Key::f2},     {0x72, pc::Key::f3},   {0x73, pc::Key::f4},
    {0x74, pc::Key::f5},    {0x75, pc::Key::f6},     {0x76, pc::Key::f7},   {0x77, pc::Key::f8},
    {0x78, pc::Key::f9},    {0x79, pc::Key::f10},    {0x7A, pc::Key::f11},  {0x7B, pc::Key::f12},
    {0x24, pc::Key::home},  {0x26, pc::Key::up},     {0x21, pc::Key::page_up},
    {0x25, pc::Key::left},  {0x27, pc::Key::right},  {0x23, pc::Key::end},
    {0x28, pc::Key::down},  {0x22, pc::Key::page_down}, {0x2D, pc::Key::insert},
    {0x2E, pc::Key::del},   {0x0D, pc::Key::enter},  {0x08, pc::Key::backspace},
    {0x09, pc::Key::tab},   {0x1B, pc::Key::escape},
}};

// The virtual key codes of the punctuation keys (VK_OEM_*), as the character each types on the
// US layout.
constexpr std::array<std::pair<std::uint16_t, char>, 11> PUNCTUATION_KEYS = {{
    {0xBD, '-'}, {0xBB, '='}, {0xDB, '['}, {0xDD, ']'}, {0xBA, ';'}, {0xDE, '\''},
    {0xC0, '`'}, {0xDC, '\\'}, {0xBC, ','}, {0xBE, '.'}, {0xBF, '/'},
}};
// clang-format on

// The character the key types on the US layout, from its virtual key code alone (what Alt
// and Ctrl combine with, whatever the layout makes of them): 0 for none.
char us_character(std::uint16_t virtual_key) {
    if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
        return static_cast<char>(virtual_key);
    }
    for (const auto& [code, ch] : PUNCTUATION_KEYS) {
        if (code == virtual_key) return ch;
    }
    return 0;
}

}  // namespace

std::optional<pc::KeyEntry> console_key_entry(const ConsoleKey& key) {
    using namespace console_state;
    const bool ctrl = (key.control & (LEFT_CTRL | RIGHT_CTRL)) != 0;
    const bool right_alt = (key.control & RIGHT_ALT) != 0;
    // AltGr comes as the right Alt with Ctrl: the character it types, as typed.
    const bool alt_gr = right_alt && ctrl && key.ch >= 0x20;
    const bool alt = (key.control & (LEFT_ALT | RIGHT_ALT)) != 0 && !alt_gr;
    const pc::Held held = alt                          ? pc::Held::alt
                          : ctrl && !alt_gr            ? pc::Held::ctrl
                          : (key.control & SHIFT) != 0 ? pc::Held::shift
                                                       : pc::Held::none;
    for (const auto& [code, pc_key] : NAMED_KEYS) {
        if (code != key.virtual_key) continue;
        const bool keypad_enter = pc_key == pc::Key::enter && (key.control & ENHANCED) != 0;
        return pc::key_entry(keypad_enter ? pc::Key::keypad_enter : pc_key, held);
    }
    if (alt) {
        const char ch = us_character(key.virtual_key);
        if (ch == 0) return std::nullopt;
        const std::optional<std::uint8_t> scan = pc::alt_scan(ch);
        if (!scan || *scan == 0) return std::nullopt;
        return pc::KeyEntry{0, *scan};
    }
    if (ctrl && !alt_gr) {
        const char ch = us_character(key.virtual_key);
        if (ch == 0) return std::nullopt;
        const std::optional<std::uint8_t> control = pc::ctrl_code(ch);
        if (!control) return std::nullopt;
        return pc::KeyEntry{*control, 0};
    }
    if (key.ch == 0 || (key.ch >= 0xD800 && key.ch <= 0xDFFF)) return std::nullopt;
    // A control character typed as such (Ctrl+letter is above): its code.
    if (key.ch < 0x20) return pc::KeyEntry{static_cast<std::uint8_t>(key.ch), 0};
    const std::optional<std::uint8_t> code = unicode_to_cp437(key.ch);
    if (!code) return std::nullopt;
    return pc::KeyEntry{*code, 0};
}

}  // namespace nb::host
