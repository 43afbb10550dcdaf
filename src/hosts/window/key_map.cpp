#include "hosts/window/key_map.hpp"

#include <array>
#include <cstdint>

#include "pc/keys.hpp"
#include "text/cp437.hpp"

namespace nb::host {

namespace {

// The window's names of the PC's keys that are no plain characters.
// clang-format off
constexpr std::array<std::pair<SDL_Keycode, pc::Key>, 27> PC_KEYS = {{
    {SDLK_F1, pc::Key::f1},         {SDLK_F2, pc::Key::f2},             {SDLK_F3, pc::Key::f3},
    {SDLK_F4, pc::Key::f4},         {SDLK_F5, pc::Key::f5},             {SDLK_F6, pc::Key::f6},
    {SDLK_F7, pc::Key::f7},         {SDLK_F8, pc::Key::f8},             {SDLK_F9, pc::Key::f9},
    {SDLK_F10, pc::Key::f10},       {SDLK_F11, pc::Key::f11},           {SDLK_F12, pc::Key::f12},
    {SDLK_HOME, pc::Key::home},     {SDLK_UP, pc::Key::up},             {SDLK_PAGEUP, pc::Key::page_up},
    {SDLK_LEFT, pc::Key::left},     {SDLK_RIGHT, pc::Key::right},       {SDLK_END, pc::Key::end},
    {SDLK_DOWN, pc::Key::down},     {SDLK_PAGEDOWN, pc::Key::page_down}, {SDLK_INSERT, pc::Key::insert},
    {SDLK_DELETE, pc::Key::del},    {SDLK_RETURN, pc::Key::enter},      {SDLK_KP_ENTER, pc::Key::keypad_enter},
    {SDLK_BACKSPACE, pc::Key::backspace}, {SDLK_TAB, pc::Key::tab},     {SDLK_ESCAPE, pc::Key::escape},
}};
// clang-format on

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

    for (const auto& [name, pc_name] : PC_KEYS) {
        if (name != key) continue;
        const pc::Held held = alt     ? pc::Held::alt
                              : ctrl  ? pc::Held::ctrl
                              : shift ? pc::Held::shift
                                      : pc::Held::none;
        const std::optional<pc::KeyEntry> entry = pc::key_entry(pc_name, held);
        return entry ? pc_key(entry->code, entry->scan) : WindowKey{};
    }
    // Characters come as typed text unless Ctrl or Alt makes them something else. SDL names a
    // character key by the character it types without Shift.
    const bool character_key = key > 0 && key < 0x7F;
    if (alt && !ctrl) {
        if (!character_key) return {};
        const std::optional<std::uint8_t> scan = pc::alt_scan(static_cast<char>(key));
        return scan ? extended(*scan) : WindowKey{};
    }
    if (ctrl && !alt && character_key) {
        const std::optional<std::uint8_t> code = pc::ctrl_code(static_cast<char>(key));
        if (code) return pc_key(*code);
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
