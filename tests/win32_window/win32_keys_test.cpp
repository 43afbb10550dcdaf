/*
 * Checks the two ways a key reaches the program from a Win32 window: win32_key for key presses and
 * typed_pc_code for the characters Windows makes of them. The two have to divide the keyboard
 * between them, since one press can bring both messages. A plain letter gives nothing as a press
 * and its code as a character, while Enter gives 13 as a press and nothing as a character. If both
 * answered, a key would be entered twice.
 */
#include "hosts/win32_window_parts/win32_keys.hpp"

#include <gtest/gtest.h>

namespace nb::host {
namespace {

struct KeyCase {
    const char* name;
    // Win32 numbers letter and digit keys by their ASCII capitals and digits, hence rows with 'A'
    // or '1' here.
    unsigned virtual_key;
    // Tells the keypad's Enter from the main one; both must give the same result.
    bool extended;
    KeyModifiers held;
    Win32Key expected;
};

// A key for the program. Character keys pass the code alone; extended keys pass code zero and a
// scan.
Win32Key pc(std::uint8_t code, std::uint8_t scan = 0) {
    return {Win32Key::Kind::pc_key, {code, scan}};
}
// A press that is not entered as a key, so its entry stays at the default.
Win32Key own(Win32Key::Kind kind) {
    return {kind, {}};
}
const Win32Key NOTHING{};
// The flags stand in the order Shift, Ctrl, Alt, as the constants below show.
constexpr KeyModifiers NONE{};
constexpr KeyModifiers SHIFT{true, false, false};
constexpr KeyModifiers CTRL{false, true, false};
constexpr KeyModifiers ALT{false, false, true};
// Windows reports AltGr as Ctrl and Alt together. Q with Alt alone is scan 0x10, but with AltGr it
// must give nothing, or typing @ would enter Alt+Q as well.
constexpr KeyModifiers ALT_GR{false, true, true};

TEST(Win32Keys, PressesAsThePcsCodes) {
    const KeyCase cases[] = {
        // name              key             extended  held   expected
        {"Enter", vk::RETURN, false, NONE, pc(13)},
        {"keypad Enter", vk::RETURN, true, NONE, pc(13)},
        {"Backspace", vk::BACK, false, NONE, pc(8)},
        {"Escape", vk::ESCAPE, false, NONE, pc(27)},
        {"Tab", vk::TAB, false, NONE, pc(9)},
        {"Shift+Tab", vk::TAB, false, SHIFT, pc(0, 0x0F)},
        {"Up", vk::UP, true, NONE, pc(0, 0x48)},
        {"Page Down", vk::NEXT, true, NONE, pc(0, 0x51)},
        {"Delete", vk::DELETE_KEY, true, NONE, pc(0, 0x53)},
        {"F1", vk::F1, false, NONE, pc(0, 0x3B)},
        {"F10", vk::F1 + 9, false, NONE, pc(0, 0x44)},
        {"F12", vk::F12, false, NONE, pc(0, 0x86)},
        {"Shift+F1", vk::F1, false, SHIFT, pc(0, 0x54)},
        {"Shift+F11 (the PC's)", vk::F11, false, SHIFT, pc(0, 0x87)},
        {"Ctrl+Left", vk::LEFT, true, CTRL, pc(0, 0x73)},
        {"Ctrl+A", 'A', false, CTRL, pc(1)},
        {"Ctrl+[", vk::OEM_4, false, CTRL, pc(27)},
        {"Alt+Q", 'Q', false, ALT, pc(0, 0x10)},
        {"Alt+M", 'M', false, ALT, pc(0, 0x32)},
        {"Alt+1", '1', false, ALT, pc(0, 0x78)},
        {"Alt+=", vk::OEM_PLUS, false, ALT, pc(0, 0x83)},
        {"Alt+F1", vk::F1, false, ALT, pc(0, 0x68)},
        // Characters come as WM_CHAR: a key press alone gives nothing.
        {"A", 'A', false, NONE, NOTHING},
        {"Shift+A", 'A', false, SHIFT, NOTHING},
        {"Space", vk::SPACE, false, NONE, NOTHING},
        {"AltGr+Q (typing @)", 'Q', false, ALT_GR, NOTHING},
        {"Ctrl+1", '1', false, CTRL, NOTHING},
        {"Alt+]", vk::OEM_6, false, ALT, NOTHING},
        {"Ctrl+Tab", vk::TAB, false, CTRL, NOTHING},
        // The window's own keys, and the system's.
        {"F11", vk::F11, false, NONE, own(Win32Key::Kind::toggle_full_screen)},
        {"Alt+Enter", vk::RETURN, false, ALT, own(Win32Key::Kind::toggle_full_screen)},
        {"Alt+keypad Enter", vk::RETURN, true, ALT, own(Win32Key::Kind::toggle_full_screen)},
        {"Ctrl+Break", vk::CANCEL, true, CTRL, own(Win32Key::Kind::break_key)},
        {"Ctrl+Pause", vk::PAUSE, false, CTRL, own(Win32Key::Kind::break_key)},
        {"Alt+F4", vk::F4, false, ALT, own(Win32Key::Kind::system)},
        {"Alt+Space", vk::SPACE, false, ALT, own(Win32Key::Kind::system)},
    };
    for (const KeyCase& c : cases) {
        // All rows share one test, so the trace is what names the failing one.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32_key(c.virtual_key, c.extended, c.held), c.expected);
    }
}

TEST(Win32Keys, TypedCharactersAsCodePage437) {
    struct TypedCase {
        const char* name;
        // One UTF-16 unit, so a character beyond the first 65536 arrives as two halves, neither of
        // which has a code.
        char16_t unit;
        // Empty when the unit must enter nothing. Control codes are left out because the key press
        // has already brought them.
        std::optional<std::uint8_t> expected;
    };
    // The smiley's glyph sits at code 1, which is also Ctrl+A's code, so mapping it would look
    // like that key.
    const TypedCase cases[] = {
        {"y", u'y', 'y'},
        {"Y", u'Y', 'Y'},
        {"space", u' ', ' '},
        {"e acute", u'\u00e9', 0x82},
        {"pound sign", u'\u00a3', 0x9C},
        {"Enter's code (the key press brings it)", u'\r', std::nullopt},
        {"Escape's code", u'\x1b', std::nullopt},
        {"Ctrl+A's code", u'\x01', std::nullopt},
        {"Delete (127)", u'\x7f', std::nullopt},
        {"smiley, whose glyph is code 1", u'\u263a', std::nullopt},
        {"a character code page 437 lacks", u'\u20ac', std::nullopt},
        {"a surrogate half", u'\xd83d', std::nullopt},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so the remaining rows still run after a mismatch.
        EXPECT_EQ(typed_pc_code(c.unit), c.expected);
    }
}

}  // namespace
}  // namespace nb::host
