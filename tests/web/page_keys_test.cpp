// The page's key names as the PC's keyboard buffer gets them.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string_view>

#include "hosts/web_parts/page_keys.hpp"

namespace {

using nb::pc::KeyEntry;

// One key press as the browser reports it, with the buffer entry it must give. A code of zero with
// a scan marks an extended key; the other rows expect a character code with scan zero, even for
// Enter and Escape.
struct KeyCase {
    // Also the generated test's name, so it must be unique and keep to ASCII letters, digits and
    // underscores.
    const char* name;
    // UTF-8: either the character typed or the name of a key. An e acute arrives as the two bytes
    // C3 A9 and must come out as the one byte 0x82.
    std::string_view key;   // KeyboardEvent.key
    // The physical key, whatever it types. With Alt held it decides: the row whose key is å but
    // whose code is KeyA still expects 0x1E, A's scan.
    std::string_view code;  // KeyboardEvent.code
    // No row sets this together with alt, so the table does not settle what the two give when held
    // at once.
    bool ctrl;
    bool alt;
    // Empty when the press must put nothing in the buffer, as for Shift alone, an unknown name or
    // a character code page 437 lacks. That differs from an entry with code zero, which is an
    // extended key.
    std::optional<KeyEntry> entry;
};
// A failing case is named in the report.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const KeyCase KEY_CASES[] = {
    //  name                  key            code           ctrl   alt    code  scan
    {"letter",                "y",           "KeyY",        false, false, KeyEntry{'y',  0x00}},
    {"capital",               "N",           "KeyN",        false, false, KeyEntry{'N',  0x00}},
    {"space",                 " ",           "Space",       false, false, KeyEntry{' ',  0x00}},
    {"enter",                 "Enter",       "Enter",       false, false, KeyEntry{0x0D, 0x00}},
    {"backspace",             "Backspace",   "Backspace",   false, false, KeyEntry{0x08, 0x00}},
    {"tab",                   "Tab",         "Tab",         false, false, KeyEntry{0x09, 0x00}},
    {"escape",                "Escape",      "Escape",      false, false, KeyEntry{0x1B, 0x00}},
    {"f1_is_extended",        "F1",          "F1",          false, false, KeyEntry{0x00, 0x3B}},
    {"f10_is_extended",       "F10",         "F10",         false, false, KeyEntry{0x00, 0x44}},
    {"f11_is_extended",       "F11",         "F11",         false, false, KeyEntry{0x00, 0x85}},
    {"f12_is_extended",       "F12",         "F12",         false, false, KeyEntry{0x00, 0x86}},
    {"arrow_up",              "ArrowUp",     "ArrowUp",     false, false, KeyEntry{0x00, 0x48}},
    {"arrow_left",            "ArrowLeft",   "ArrowLeft",   false, false, KeyEntry{0x00, 0x4B}},
    {"home",                  "Home",        "Home",        false, false, KeyEntry{0x00, 0x47}},
    {"end",                   "End",         "End",         false, false, KeyEntry{0x00, 0x4F}},
    {"page_up",               "PageUp",      "PageUp",      false, false, KeyEntry{0x00, 0x49}},
    {"page_down",             "PageDown",    "PageDown",    false, false, KeyEntry{0x00, 0x51}},
    {"insert",                "Insert",      "Insert",      false, false, KeyEntry{0x00, 0x52}},
    {"delete",                "Delete",      "Delete",      false, false, KeyEntry{0x00, 0x53}},
    {"ctrl_letter",           "c",           "KeyC",        true,  false, KeyEntry{0x03, 0x00}},
    {"ctrl_a",                "a",           "KeyA",        true,  false, KeyEntry{0x01, 0x00}},
    {"ctrl_capital",          "Z",           "KeyZ",        true,  false, KeyEntry{0x1A, 0x00}},
    {"ctrl_bracket",          "[",           "BracketLeft", true,  false, KeyEntry{0x1B, 0x00}},
    {"ctrl_digit_unchanged",  "5",           "Digit5",      true,  false, KeyEntry{'5',  0x00}},
    {"alt_letter",            "x",           "KeyX",        false, true,  KeyEntry{0x00, 0x2D}},
    {"alt_a",                 "a",           "KeyA",        false, true,  KeyEntry{0x00, 0x1E}},
    {"alt_q",                 "q",           "KeyQ",        false, true,  KeyEntry{0x00, 0x10}},
    {"alt_m",                 "m",           "KeyM",        false, true,  KeyEntry{0x00, 0x32}},
    {"alt_takes_the_key",     "\xC3\xA5",    "KeyA",        false, true,  KeyEntry{0x00, 0x1E}},  // å
    {"alt_digit",             "1",           "Digit1",      false, true,  KeyEntry{0x00, 0x78}},
    {"alt_digit_0",           "0",           "Digit0",      false, true,  KeyEntry{0x00, 0x81}},
    {"alt_enter",             "Enter",       "Enter",       false, true,  KeyEntry{0x00, 0x1C}},
    {"alt_space_has_no_code", " ",           "Space",       false, true,  std::nullopt},
    {"alt_key_prefix_only",   "k",           "Key",         false, true,  std::nullopt},
    {"cp437_letter",          "\xC3\xA9",    "Digit2",      false, false, KeyEntry{0x82, 0x00}},  // é
    {"cp437_lacks_it",        "\xE2\x82\xAC", "KeyE",        false, false, std::nullopt},  // €
    {"shift_alone",           "Shift",       "ShiftLeft",   false, false, std::nullopt},
    {"unknown_name",          "AudioVolumeUp", "AudioVolumeUp", false, false, std::nullopt},
    {"empty",                 "",            "",            false, false, std::nullopt},
};
// clang-format on

class PageKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PageKeys, EntryForKeyName) {
    const KeyCase& c = GetParam();
    // The braces fill the argument by position, so the order key, code, ctrl, alt matters;
    // swapping the two flags would still compile.
    const std::optional<KeyEntry> entry = nb::web::key_entry_for({c.key, c.code, c.ctrl, c.alt});
    // Has to be an ASSERT: it ends the test when just one side holds an entry, so the expected
    // entry can be dereferenced below without a check of its own.
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    // Rows that expect nothing are finished here, both sides being empty.
    if (entry) {
        // With Ctrl a letter keeps its low five bits: c is 0x63 and gives 0x03, Z is 0x5A and
        // gives 0x1A. The bracket, 0x5B, gives 0x1B, the same code as Escape. The digit 5 stays as
        // it is.
        EXPECT_EQ(entry->code, c.entry->code);
        // Scans do not always follow on from each other: F1 to F10 run from 0x3B to 0x44, but F11
        // jumps to 0x85. Alt+1 is 0x78 and Alt+0 is 0x81, nine further on, as 0 comes after 9 on
        // the keyboard.
        EXPECT_EQ(entry->scan, c.entry->scan);
    }
}

// Builds one test per row, named after it; gtest refuses to run with a duplicate or malformed
// name.
INSTANTIATE_TEST_SUITE_P(Keys, PageKeys, testing::ValuesIn(KEY_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
