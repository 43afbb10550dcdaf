/*
 * Checks how SDL input becomes PC key codes along two paths: key presses through window_key, and
 * typed text through text_to_pc_codes. The paths must not overlap, or one press would count twice:
 * a plain letter's press gives nothing because its character arrives as text, and control codes
 * found in text are dropped because presses deliver them. Some presses give neither and stand for
 * an action of the window itself.
 */
#include "hosts/window/key_map.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nb::host {
namespace {

struct KeyCase {
    const char* name;
    SDL_Keycode key;
    // A mask of SDL's KMOD bits, in which left and right keys have separate bits. The rows use
    // both sides, as in Ctrl+A with the left key and Ctrl+Z with the right one.
    Uint16 modifiers;
    WindowKey expected;
};

// With one argument this is a character code with scan 0, so pc(13) is Enter. Extended keys pass
// code 0 and their scan code, so pc(0, 0x48) is the up arrow.
WindowKey pc(std::uint8_t code, std::uint8_t scan = 0) {
    return {WindowKey::Kind::pc_key, {code, scan}};
}
// The key part is left empty. As the test compares it too, a window action that also carried a PC
// code would fail.
WindowKey own(WindowKey::Kind kind) {
    return {kind, {}};
}
const WindowKey NOTHING{};

// Modifiers can change the kind of result and not just the code. F11 alone toggles full screen,
// but Shift+F11 is the PC key with scan 0x87; Enter is 13, but Alt+Enter toggles; Pause gives
// nothing, but Ctrl+Pause is the break key. Right Alt together with KMOD_MODE is AltGr, which
// types characters, so it must not be taken for Alt.
TEST(WindowKeys, PressesAsThePcsCodes) {
    const KeyCase cases[] = {
        // name                key              modifiers           expected
        {"Enter", SDLK_RETURN, KMOD_NONE, pc(13)},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, pc(13)},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, pc(8)},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, pc(27)},
        {"Tab", SDLK_TAB, KMOD_NONE, pc(9)},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, pc(0, 0x0F)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, pc(1)},
        {"Ctrl+Z", SDLK_z, KMOD_RCTRL, pc(26)},
        {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, pc(27)},
        {"Up", SDLK_UP, KMOD_NONE, pc(0, 0x48)},
        {"Down", SDLK_DOWN, KMOD_NONE, pc(0, 0x50)},
        {"Left", SDLK_LEFT, KMOD_NONE, pc(0, 0x4B)},
        {"Right", SDLK_RIGHT, KMOD_NONE, pc(0, 0x4D)},
        {"Home", SDLK_HOME, KMOD_NONE, pc(0, 0x47)},
        {"End", SDLK_END, KMOD_NONE, pc(0, 0x4F)},
        {"Page Up", SDLK_PAGEUP, KMOD_NONE, pc(0, 0x49)},
        {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, pc(0, 0x51)},
        {"Insert", SDLK_INSERT, KMOD_NONE, pc(0, 0x52)},
        {"Delete", SDLK_DELETE, KMOD_NONE, pc(0, 0x53)},
        {"F1", SDLK_F1, KMOD_NONE, pc(0, 0x3B)},
        {"F10", SDLK_F10, KMOD_NONE, pc(0, 0x44)},
        {"F12", SDLK_F12, KMOD_NONE, pc(0, 0x86)},
        {"Shift+F1", SDLK_F1, KMOD_LSHIFT, pc(0, 0x54)},
        {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, pc(0, 0x73)},
        {"Alt+Q", SDLK_q, KMOD_LALT, pc(0, 0x10)},
        {"Alt+P", SDLK_p, KMOD_LALT, pc(0, 0x19)},
        {"Alt+A", SDLK_a, KMOD_RALT, pc(0, 0x1E)},
        {"Alt+L", SDLK_l, KMOD_LALT, pc(0, 0x26)},
        {"Alt+Z", SDLK_z, KMOD_LALT, pc(0, 0x2C)},
        {"Alt+M", SDLK_m, KMOD_LALT, pc(0, 0x32)},
        {"Alt+Shift+M", SDLK_m, KMOD_LALT | KMOD_LSHIFT, pc(0, 0x32)},
        {"Alt+1", SDLK_1, KMOD_LALT, pc(0, 0x78)},
        {"Alt+9", SDLK_9, KMOD_LALT, pc(0, 0x80)},
        {"Alt+0", SDLK_0, KMOD_LALT, pc(0, 0x81)},
        {"Alt+Backspace", SDLK_BACKSPACE, KMOD_LALT, pc(0, 0x0E)},
        // Characters come as typed text.
        {"a", SDLK_a, KMOD_NONE, NOTHING},
        {"Shift+a", SDLK_a, KMOD_LSHIFT, NOTHING},
        {"space", SDLK_SPACE, KMOD_NONE, NOTHING},
        {"AltGr+q", SDLK_q, KMOD_RALT | KMOD_MODE, NOTHING},
        {"Pause", SDLK_PAUSE, KMOD_NONE, NOTHING},
        {"Shift", SDLK_LSHIFT, KMOD_LSHIFT, NOTHING},
        // The window's own.
        {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, own(WindowKey::Kind::break_key)},
        {"F11", SDLK_F11, KMOD_NONE, own(WindowKey::Kind::toggle_full_screen)},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, own(WindowKey::Kind::toggle_full_screen)},
        {"Shift+F11", SDLK_F11, KMOD_LSHIFT, pc(0, 0x87)},
    };
    for (const KeyCase& c : cases) {
        const WindowKey got = window_key(c.key, c.modifiers);
        EXPECT_EQ(got.kind, c.expected.kind) << c.name;
        // The codes are bytes, which a stream would print as characters; the conversion to int
        // makes the message show numbers.
        EXPECT_EQ(got.key, c.expected.key)
            << c.name << ": got " << int{got.key.code} << "," << int{got.key.scan};
    }
}

// Each character becomes one byte or is left out: \xC3\x9F is two bytes of UTF-8 and comes back as
// the single byte 0xE1. An empty expected string means that the whole text was dropped.
TEST(WindowKeys, TypedTextAsCodePage437) {
    const struct {
        const char* utf8;
        std::string codes;
    } cases[] = {
        {"y", "y"},           {"Y", "Y"}, {" ", " "}, {"\xC3\xA9", "\x82"},  // é
        {"\xC3\x9F", "\xE1"},                                                // ß
        {"\xE2\x82\xAC", ""},  // € is not in the code page
        {"ab", "ab"},          // an input method may bring several at once
        {"\x7F", ""},          // control codes come from key presses only
        {"\xE2\x98\xBA", ""},  // ☺ is code 1's glyph, not a key the PC can type
    };
    // EXPECT lets the remaining rows run after a failure, and the message prints the input text to
    // tell which row it was.
    for (const auto& c : cases) EXPECT_EQ(text_to_pc_codes(c.utf8), c.codes) << c.utf8;
}

}  // namespace
}  // namespace nb::host
