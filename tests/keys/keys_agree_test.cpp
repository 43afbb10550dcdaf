// Every front end gives the PC the same codes for the same keys: the terminal's bytes, the
// window's key codes, the Win32 window's virtual keys and the page's key names, each as a player
// presses the key there, against the one table of the PC's keyboard.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/console_parts/console_keys.hpp"
#include "hosts/terminal/input_decoder.hpp"
#include "hosts/web_parts/page_keys.hpp"
#include "hosts/win32_window_parts/win32_keys.hpp"
#include "hosts/window/key_map.hpp"
#include "pc/keys.hpp"

namespace nb {
namespace {

using pc::KeyEntry;

// One key press as five front ends report it, with the entry they must all produce. The rows of
// SAME_KEYS are filled by position, so the field order here is the column order there; a field
// added in the middle shifts every value after it.
struct SameKey {
    const char* name;
    std::string terminal;    // the bytes xterm sends
    SDL_Keycode window_key;  // the window's key and modifiers
    Uint16 window_modifiers;
    // Letters and digits are given as the character itself, capital for letters even when Shift is
    // up, because that is how Windows numbers those virtual keys. Function keys count on from F1:
    // vk::F1 + 4 is F5, the 0x74 in the same row's console column.
    unsigned win32_key;  // the Win32 window's virtual key, its extended bit and modifiers
    // True for the arrows and the Home to Delete group. Windows sends the same virtual keys from
    // the numeric keypad without this bit, so it is what tells the two apart.
    bool win32_extended;
    host::KeyModifiers win32_held;
    // Shift has no flag in these rows. It shows only in the key text, as in Alt+Shift+M, where the
    // key is "M" while the code stays "KeyM".
    web::PageKey page;         // the page's KeyboardEvent
    host::ConsoleKey console;  // the Windows console's key event: virtual key, character, state
    // Character code, then scan code. A key with a character has scan 0 here, and Ctrl takes 64
    // off the capital's code: Ctrl+A is 65 - 64 = 1, Ctrl+Z is 90 - 64 = 26. An Alt key has
    // character 0 and is known by its scan alone: Alt+1 is 0x78, and eight keys on Alt+9 is 0x80.
    KeyEntry expected;         // what the PC's keyboard gives
};

// Decodes the whole byte string at once and accepts it only as exactly one key. The five bytes of
// F5, for instance, must come out as one event; if they broke up into Escape and loose characters,
// the result would be nullopt and the row would fail.
std::optional<KeyEntry> from_terminal(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::vector<host::InputEvent> events = host::decode_all(std::span(data, bytes.size()));
    // The count is tested first, so events[0] is not touched when nothing was decoded.
    if (events.size() != 1 || events[0].kind != host::InputEvent::Kind::key) return std::nullopt;
    return KeyEntry{events[0].key.code, events[0].key.scan};
}

// Anything the window's key map sorts as other than a PC key becomes nullopt, so one comparison
// covers both a wrong code and a key that was not passed on.
std::optional<KeyEntry> from_window(SDL_Keycode key, Uint16 modifiers) {
    const host::WindowKey k = host::window_key(key, modifiers);
    if (k.kind != host::WindowKey::Kind::pc_key) return std::nullopt;
    return k.key;
}

std::optional<KeyEntry> from_win32(unsigned key, bool extended, host::KeyModifiers held) {
    const host::Win32Key k = host::win32_key(key, extended, held);
    if (k.kind != host::Win32Key::Kind::pc_key) return std::nullopt;
    return k.key;
}

// The expected entry of a key without a character, looked up in the PC's key table. The result is
// dereferenced unchecked while SAME_KEYS is being built, so a row may name only a key and held
// modifier that the table has.
KeyEntry ext(pc::Key key, pc::Held held = pc::Held::none) {
    return *pc::key_entry(key, held);
}
// Takes the unshifted character: Alt+Shift+M expects alt('m'), the same entry as Alt+M. The
// character must have an Alt scan code, since this lookup is dereferenced unchecked too.
KeyEntry alt(char ch) {
    return {0, *pc::alt_scan(ch)};
}

// Bits of the console event's state, joined with | when several are held, as ALT | SHIFT. The rows
// use the left-hand Alt and Ctrl only.
constexpr std::uint32_t ALT = host::console_state::LEFT_ALT;
constexpr std::uint32_t CTRL = host::console_state::LEFT_CTRL;
constexpr std::uint32_t SHIFT = host::console_state::SHIFT;
// The console's counterpart of win32_extended; the two must be set in the same rows.
constexpr std::uint32_t ENH = host::console_state::ENHANCED;
namespace vk = host::vk;
// The three flags are, in order, Shift, Ctrl and Alt.
constexpr host::KeyModifiers HELD_NONE{};
constexpr host::KeyModifiers HELD_CTRL{false, true, false};
constexpr host::KeyModifiers HELD_ALT{false, false, true};
constexpr host::KeyModifiers HELD_ALT_SHIFT{true, false, true};

// clang-format off
const SameKey SAME_KEYS[] = {
    // name           terminal      window key       modifiers  Win32 key, extended, held  page {key, code, ctrl, alt}  console {key, char, state}  expected
    {"Enter",         "\r",         SDLK_RETURN,     0, vk::RETURN, false, HELD_NONE,         {"Enter", "Enter", false, false}, {0x0D, u'\r', 0},        {13, 0}},
    {"Backspace",     "\x7f",       SDLK_BACKSPACE,  0, vk::BACK, false, HELD_NONE,         {"Backspace", "Backspace", false, false}, {0x08, 8, 0}, {8, 0}},
    {"Tab",           "\t",         SDLK_TAB,        0, vk::TAB, false, HELD_NONE,         {"Tab", "Tab", false, false}, {0x09, u'\t', 0},            {9, 0}},
    {"F1",            "\x1bOP",     SDLK_F1,         0, vk::F1, false, HELD_NONE,         {"F1", "F1", false, false}, {0x70, 0, 0},              ext(pc::Key::f1)},
    {"F5",            "\x1b[15~",   SDLK_F5,         0, vk::F1 + 4, false, HELD_NONE,         {"F5", "F5", false, false}, {0x74, 0, 0},              ext(pc::Key::f5)},
    {"F10",           "\x1b[21~",   SDLK_F10,        0, vk::F1 + 9, false, HELD_NONE,         {"F10", "F10", false, false}, {0x79, 0, 0},            ext(pc::Key::f10)},
    {"F12",           "\x1b[24~",   SDLK_F12,        0, vk::F12, false, HELD_NONE,         {"F12", "F12", false, false}, {0x7B, 0, 0},            ext(pc::Key::f12)},
    {"Up",            "\x1b[A",     SDLK_UP,         0, vk::UP, true, HELD_NONE,         {"ArrowUp", "ArrowUp", false, false}, {0x26, 0, ENH},    ext(pc::Key::up)},
    {"Left",          "\x1b[D",     SDLK_LEFT,       0, vk::LEFT, true, HELD_NONE,         {"ArrowLeft", "ArrowLeft", false, false}, {0x25, 0, ENH}, ext(pc::Key::left)},
    {"Home",          "\x1b[H",     SDLK_HOME,       0, vk::HOME, true, HELD_NONE,         {"Home", "Home", false, false}, {0x24, 0, ENH},          ext(pc::Key::home)},
    {"End",           "\x1b[F",     SDLK_END,        0, vk::END, true, HELD_NONE,         {"End", "End", false, false}, {0x23, 0, ENH},            ext(pc::Key::end)},
    {"Page Up",       "\x1b[5~",    SDLK_PAGEUP,     0, vk::PRIOR, true, HELD_NONE,         {"PageUp", "PageUp", false, false}, {0x21, 0, ENH},      ext(pc::Key::page_up)},
    {"Page Down",     "\x1b[6~",    SDLK_PAGEDOWN,   0, vk::NEXT, true, HELD_NONE,         {"PageDown", "PageDown", false, false}, {0x22, 0, ENH},  ext(pc::Key::page_down)},
    {"Insert",        "\x1b[2~",    SDLK_INSERT,     0, vk::INSERT, true, HELD_NONE,         {"Insert", "Insert", false, false}, {0x2D, 0, ENH},      ext(pc::Key::insert)},
    {"Delete",        "\x1b[3~",    SDLK_DELETE,     0, vk::DELETE_KEY, true, HELD_NONE,         {"Delete", "Delete", false, false}, {0x2E, 0, ENH},      ext(pc::Key::del)},
    {"Ctrl+A",        "\x01",       SDLK_a,          KMOD_LCTRL, 'A', false, HELD_CTRL, {"a", "KeyA", true, false}, {'A', 1, CTRL},             {1, 0}},
    {"Ctrl+Z",        "\x1a",       SDLK_z,          KMOD_LCTRL, 'Z', false, HELD_CTRL, {"z", "KeyZ", true, false}, {'Z', 26, CTRL},             {26, 0}},
    {"Ctrl+\\",       "\x1c",       SDLK_BACKSLASH,  KMOD_LCTRL, vk::OEM_5, false, HELD_CTRL, {"\\", "Backslash", true, false}, {0xDC, 0x1C, CTRL},       {28, 0}},
    {"Alt+A",         "\x1b" "a",   SDLK_a,          KMOD_LALT, 'A', false, HELD_ALT, {"a", "KeyA", false, true}, {'A', u'a', ALT},              alt('a')},
    {"Alt+Shift+M",   "\x1b" "M",   SDLK_m,          KMOD_LALT | KMOD_LSHIFT, 'M', false, HELD_ALT_SHIFT, {"M", "KeyM", false, true}, {'M', u'M', ALT | SHIFT}, alt('m')},
    {"Alt+Z",         "\x1b" "z",   SDLK_z,          KMOD_LALT, 'Z', false, HELD_ALT, {"z", "KeyZ", false, true}, {'Z', u'z', ALT},              alt('z')},
    {"Alt+1",         "\x1b" "1",   SDLK_1,          KMOD_LALT, '1', false, HELD_ALT, {"1", "Digit1", false, true}, {'1', u'1', ALT},            {0, 0x78}},
    {"Alt+9",         "\x1b" "9",   SDLK_9,          KMOD_LALT, '9', false, HELD_ALT, {"9", "Digit9", false, true}, {'9', u'9', ALT},            {0, 0x80}},
    {"Alt+0",         "\x1b" "0",   SDLK_0,          KMOD_LALT, '0', false, HELD_ALT, {"0", "Digit0", false, true}, {'0', u'0', ALT},            {0, 0x81}},
    {"Alt+-",         "\x1b-",      SDLK_MINUS,      KMOD_LALT, vk::OEM_MINUS, false, HELD_ALT, {"-", "Minus", false, true}, {0xBD, u'-', ALT},             {0, 0x82}},
    {"Alt+=",         "\x1b=",      SDLK_EQUALS,     KMOD_LALT, vk::OEM_PLUS, false, HELD_ALT, {"=", "Equal", false, true}, {0xBB, u'=', ALT},             {0, 0x83}},
    {"Alt+/",         "\x1b/",      SDLK_SLASH,      KMOD_LALT, vk::OEM_2, false, HELD_ALT, {"/", "Slash", false, true}, {0xBF, u'/', ALT},             {0, 0x35}},
    {"Alt+Backspace", "\x1b\x7f",   SDLK_BACKSPACE,  KMOD_LALT, vk::BACK, false, HELD_ALT, {"Backspace", "Backspace", false, true}, {0x08, 8, ALT}, ext(pc::Key::backspace, pc::Held::alt)},
    {"Alt+Tab",       "\x1b\t",     SDLK_TAB,        KMOD_LALT, vk::TAB, false, HELD_ALT, {"Tab", "Tab", false, true}, {0x09, u'\t', ALT},             ext(pc::Key::tab, pc::Held::alt)},
};
// clang-format on

TEST(KeysAgree, EveryFrontEndGivesThePcTheSameCodes) {
    for (const SameKey& k : SAME_KEYS) {
        // The checks below sit on the same lines for every row, so without the row's name a
        // failure would not say which key it was.
        SCOPED_TRACE(k.name);
        // EXPECT rather than ASSERT lets one row report every front end that disagrees. A nullopt
        // equals no entry, so a dropped key fails here just as a wrong code does.
        EXPECT_EQ(from_terminal(k.terminal), k.expected) << "terminal";
        EXPECT_EQ(from_window(k.window_key, k.window_modifiers), k.expected) << "window";
        EXPECT_EQ(from_win32(k.win32_key, k.win32_extended, k.win32_held), k.expected) << "Win32";
        EXPECT_EQ(web::key_entry_for(k.page), k.expected) << "page";
        EXPECT_EQ(host::console_key_entry(k.console), k.expected) << "console";
    }
}

// Keys that reach the PC as nothing, in every front end that can send them.
TEST(KeysAgree, AltWithAKeyThatGivesNothingGivesNothingAnywhere) {
    EXPECT_EQ(from_window(SDLK_RIGHTBRACKET, KMOD_LALT), std::nullopt);
    EXPECT_EQ(from_win32(vk::OEM_6, false, HELD_ALT), std::nullopt);
    EXPECT_EQ(web::key_entry_for({"]", "BracketRight", false, true}), std::nullopt);
    EXPECT_EQ(from_window(SDLK_SPACE, KMOD_LALT), std::nullopt);
    EXPECT_EQ(from_win32(vk::SPACE, false, HELD_ALT), std::nullopt);
    EXPECT_EQ(web::key_entry_for({" ", "Space", false, true}), std::nullopt);
    // The terminal's form of Alt+]. These two bytes also begin an operating system command in
    // terminal protocols. from_terminal gives nullopt for no event, several events or one that is
    // no key, so this shows only that no single key came out.
    EXPECT_EQ(from_terminal("\x1b]"), std::nullopt);
    // The same Alt+] and, below it, Alt+Space as console events. Both carry a real character, so
    // it is the held Alt that must make them nothing, not a missing character.
    EXPECT_EQ(host::console_key_entry({0xDD, u']', ALT}), std::nullopt);
    EXPECT_EQ(host::console_key_entry({0x20, u' ', ALT}), std::nullopt);
}

}  // namespace
}  // namespace nb
