// The page's key names as the PC's keyboard buffer gets them.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "hosts/web/page_keys.hpp"

namespace {

using nb::pc::KeyEntry;

struct KeyCase {
    const char* name;
    std::string_view key;  // KeyboardEvent.key
    bool ctrl;
    std::optional<KeyEntry> entry;
};

// clang-format off
const KeyCase KEY_CASES[] = {
    //  name                key            ctrl   code  scan
    {"letter",              "y",           false, KeyEntry{'y',  0x00}},
    {"capital",             "N",           false, KeyEntry{'N',  0x00}},
    {"space",               " ",           false, KeyEntry{' ',  0x00}},
    {"enter",               "Enter",       false, KeyEntry{0x0D, 0x00}},
    {"backspace",           "Backspace",   false, KeyEntry{0x08, 0x00}},
    {"escape",              "Escape",      false, KeyEntry{0x1B, 0x00}},
    {"f1_is_extended",      "F1",          false, KeyEntry{0x00, 0x3B}},
    {"f12_is_extended",     "F12",         false, KeyEntry{0x00, 0x86}},
    {"arrow_up",            "ArrowUp",     false, KeyEntry{0x00, 0x48}},
    {"delete",              "Delete",      false, KeyEntry{0x00, 0x53}},
    {"ctrl_letter",         "c",           true,  KeyEntry{0x03, 0x00}},
    {"ctrl_capital",        "Z",           true,  KeyEntry{0x1A, 0x00}},
    {"ctrl_bracket",        "[",           true,  KeyEntry{0x1B, 0x00}},
    {"ctrl_digit_unchanged", "5",          true,  KeyEntry{'5',  0x00}},
    {"cp437_letter",        "\xC3\xA9",    false, KeyEntry{0x82, 0x00}},  // é
    {"cp437_lacks_it",      "\xE2\x82\xAC", false, std::nullopt},         // €
    {"shift_alone",         "Shift",       false, std::nullopt},
    {"unknown_name",        "AudioVolumeUp", false, std::nullopt},
    {"empty",               "",            false, std::nullopt},
};
// clang-format on

class PageKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PageKeys, EntryForKeyName) {
    const KeyCase& c = GetParam();
    const std::optional<KeyEntry> entry = nb::web::key_entry_for(c.key, c.ctrl);
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    if (entry) {
        EXPECT_EQ(entry->code, c.entry->code);
        EXPECT_EQ(entry->scan, c.entry->scan);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PageKeys, testing::ValuesIn(KEY_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
