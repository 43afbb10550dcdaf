#include "hosts/win32_window_parts/win32_keys.hpp"

#include <array>
#include <utility>

#include "pc/keys.hpp"
#include "text/cp437.hpp"

namespace nb::host {

namespace {

// The window's names of the PC's keys that are no plain characters. The keypad's Enter is
// VK_RETURN with the extended bit (see win32_key).
// clang-format off
constexpr std::array<std::pair<unsigned, pc::Key>, 26> PC_KEYS = {{
    {vk::F1, pc::Key::f1},          {vk::F1 + 1, pc::Key::f2},      {vk::F1 + 2, pc::Key::f3},
    {vk::F1 + 3, pc::Key::f4},      {vk::F1 + 4, pc::Key::f5},      {vk::F1 + 5, pc::Key::f6},
    {vk::F1 + 6, pc::Key::f7},      {vk::F1 + 7, pc::Key::f8},      {vk::F1 + 8, pc::Key::f9},
    {vk::F1 + 9, pc::Key::f10},     {vk::F11, pc::Key::f11},        {vk::F12, pc::Key::f12},
    {vk::HOME, pc::Key::home},      {vk::UP, pc::Key::up},          {vk::PRIOR, pc::Key::page_up},
    {vk::LEFT, pc::Key::left},      {vk::RIGHT, pc::Key::right},    {vk::END, pc::Key::end},
    {vk::DOWN, pc::Key::down},      {vk::NEXT, pc::Key::page_down}, {vk::INSERT, pc::Key::insert},
    {vk::DELETE_KEY, pc::Key::del}, {vk::RETURN, pc::Key::enter},   {vk::BACK, pc::Key::backspace},
    {vk::TAB, pc::Key::tab},        {vk::ESCAPE, pc::Key::escape},
}};

// The character each punctuation key types without Shift on the US layout, as the PC's Alt and
// Ctrl codes are named.
constexpr std::array<std::pair<unsigned, char>, 11> PUNCTUATION_KEYS = {{
    {vk::OEM_1, ';'},     {vk::OEM_PLUS, '='}, {vk::OEM_COMMA, ','}, {vk::OEM_MINUS, '-'},
    {vk::OEM_PERIOD, '.'}, {vk::OEM_2, '/'},   {vk::OEM_3, '`'},     {vk::OEM_4, '['},
    {vk::OEM_5, '\\'},    {vk::OEM_6, ']'},    {vk::OEM_7, '\''},
}};
// clang-format on

Win32Key own(Win32Key::Kind kind) {
    return {kind, {}};
}

Win32Key pc_key(pc::KeyEntry entry) {
    return {Win32Key::Kind::pc_key, entry};
}

// The US character of a letter, digit or punctuation key (letters in lower case); 0 for others.
char us_character(unsigned virtual_key) {
    if (virtual_key >= 'A' && virtual_key <= 'Z') return static_cast<char>(virtual_key - 'A' + 'a');
    if (virtual_key >= '0' && virtual_key <= '9') return static_cast<char>(virtual_key);
    for (const auto& [name, ch] : PUNCTUATION_KEYS) {
        if (name == virtual_key) return ch;
    }
    return 0;
}

}  // namespace

Win32Key win32_key(unsigned virtual_key, bool extended, KeyModifiers held) {
    // AltGr (Ctrl and Alt together) types characters: neither Ctrl nor Alt.
    const bool alt_gr = held.ctrl && held.alt;
    const bool ctrl = held.ctrl && !alt_gr;
    const bool alt = held.alt && !alt_gr;

    // The window's own keys, and the system's.
    if (virtual_key == vk::F11 && !held.shift && !held.ctrl && !held.alt) {
        return own(Win32Key::Kind::toggle_full_screen);
    }
    if (virtual_key == vk::RETURN && alt) return own(Win32Key::Kind::toggle_full_screen);
    if ((virtual_key == vk::CANCEL || virtual_key == vk::PAUSE) && held.ctrl) {
        return own(Win32Key::Kind::break_key);
    }
    if ((virtual_key == vk::F4 || virtual_key == vk::SPACE) && alt) {
        return own(Win32Key::Kind::system);
    }

    for (const auto& [name, pc_name] : PC_KEYS) {
        if (name != virtual_key) continue;
        const pc::Key key = pc_name == pc::Key::enter && extended ? pc::Key::keypad_enter : pc_name;
        const pc::Held with = alt          ? pc::Held::alt
                              : ctrl       ? pc::Held::ctrl
                              : held.shift ? pc::Held::shift
                                           : pc::Held::none;
        const std::optional<pc::KeyEntry> entry = pc::key_entry(key, with);
        return entry ? pc_key(*entry) : Win32Key{};
    }
    // Characters come as WM_CHAR unless Ctrl or Alt makes them something else.
    const char ch = us_character(virtual_key);
    if (ch == 0) return {};
    if (alt) {
        const std::optional<std::uint8_t> scan = pc::alt_scan(ch);
        return scan && *scan != 0 ? pc_key({0, *scan}) : Win32Key{};
    }
    if (ctrl) {
        const std::optional<std::uint8_t> code = pc::ctrl_code(ch);
        if (code) return pc_key({*code, 0});
    }
    return {};
}

std::optional<std::uint8_t> typed_pc_code(char16_t unit) {
    // Control codes come from key presses only; typed text never brings them.
    if (unit < 32 || unit == 127 || (unit >= 0xD800 && unit <= 0xDFFF)) return std::nullopt;
    const std::optional<std::uint8_t> code = unicode_to_cp437(unit);
    if (!code || *code < 32 || *code == 127) return std::nullopt;
    return code;
}

}  // namespace nb::host
