#include "hosts/web_parts/page_keys.hpp"

#include <array>
#include <cstdint>

#include "pc/keys.hpp"
#include "text/cp437.hpp"

namespace nb::web {

namespace {

// The page's names (KeyboardEvent.key) of the PC's keys that are no plain characters.
// clang-format off
constexpr std::array<std::pair<std::string_view, pc::Key>, 26> NAMED_KEYS = {{
    {"F1", pc::Key::f1},          {"F2", pc::Key::f2},         {"F3", pc::Key::f3},
    {"F4", pc::Key::f4},          {"F5", pc::Key::f5},         {"F6", pc::Key::f6},
    {"F7", pc::Key::f7},          {"F8", pc::Key::f8},         {"F9", pc::Key::f9},
    {"F10", pc::Key::f10},        {"F11", pc::Key::f11},       {"F12", pc::Key::f12},
    {"Home", pc::Key::home},      {"ArrowUp", pc::Key::up},    {"PageUp", pc::Key::page_up},
    {"ArrowLeft", pc::Key::left}, {"ArrowRight", pc::Key::right}, {"End", pc::Key::end},
    {"ArrowDown", pc::Key::down}, {"PageDown", pc::Key::page_down}, {"Insert", pc::Key::insert},
    {"Delete", pc::Key::del},     {"Enter", pc::Key::enter},   {"Backspace", pc::Key::backspace},
    {"Tab", pc::Key::tab},        {"Escape", pc::Key::escape},
}};

// KeyboardEvent.code of the punctuation keys, as the character each types on the US layout.
constexpr std::array<std::pair<std::string_view, char>, 11> PUNCTUATION_CODES = {{
    {"Minus", '-'},     {"Equal", '='},      {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Semicolon", ';'}, {"Quote", '\''},     {"Backquote", '`'},   {"Backslash", '\\'},
    {"Comma", ','},     {"Period", '.'},     {"Slash", '/'},
}};
// clang-format on

// With Alt, a character key gives 0 and its scan code. KeyboardEvent.code names the physical key
// ("KeyA", "Digit1", "Minus"), whatever the layout makes of it with Alt.
std::optional<pc::KeyEntry> alt_entry_for(std::string_view code) {
    constexpr std::string_view KEY = "Key";
    constexpr std::string_view DIGIT = "Digit";
    std::optional<std::uint8_t> scan;
    if (code.size() == KEY.size() + 1 && code.starts_with(KEY)) {
        const char letter = code.back();
        if (letter >= 'A' && letter <= 'Z') scan = pc::alt_scan(letter);
    } else if (code.size() == DIGIT.size() + 1 && code.starts_with(DIGIT)) {
        const char digit = code.back();
        if (digit >= '0' && digit <= '9') scan = pc::alt_scan(digit);
    } else {
        for (const auto& [name, ch] : PUNCTUATION_CODES) {
            if (name == code) scan = pc::alt_scan(ch);
        }
    }
    if (!scan || *scan == 0) return std::nullopt;
    return pc::KeyEntry{0, *scan};
}

}  // namespace

std::optional<pc::KeyEntry> key_entry_for(const PageKey& key) {
    for (const auto& [name, pc_name] : NAMED_KEYS) {
        if (name != key.key) continue;
        return pc::key_entry(pc_name, key.alt    ? pc::Held::alt
                                      : key.ctrl ? pc::Held::ctrl
                                                 : pc::Held::none);
    }
    if (key.alt) return alt_entry_for(key.code);
    const std::string code = host::utf8_to_cp437(key.key, '\0');
    if (code.size() != 1 || code[0] == '\0') return std::nullopt;
    if (key.ctrl) {
        if (const std::optional<std::uint8_t> control = pc::ctrl_code(code[0])) {
            return pc::KeyEntry{*control, 0};
        }
    }
    return pc::KeyEntry{static_cast<std::uint8_t>(code[0]), 0};
}

}  // namespace nb::web
