// UTF-16 for Windows' calls: characters of every length both ways, and what is no text.
#include "text/utf16.hpp"

#include <gtest/gtest.h>

namespace nb::host {
namespace {

// Each row is checked in both directions, so it must be well-formed text that comes back
// unchanged.
TEST(Utf16, CharactersOfEveryLengthGoBothWays) {
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring utf16;
    };
    // The pair stands for U+1F3B2: less 0x10000 that is 0xF3B2, whose top bits 0x3C give 0xD83C
    // and low ten 0x3B2 give 0xDFB2.
    const Case cases[] = {
        {"ASCII and a Windows path", "C:\\Users\\p\\t.csv", L"C:\\Users\\p\\t.csv"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", {0xE9, L't', 0xE9}},
        {"three bytes", "\xE2\x86\x90", {0x2190}},
        {"four bytes: a surrogate pair", "\xF0\x9F\x8E\xB2", {0xD83C, 0xDFB2}},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(utf16_to_utf8(c.utf16), c.utf8) << c.name;
    }
}

TEST(Utf16, WhatIsNoTextBecomesTheReplacementCharacter) {
    // Split because b is a hex digit and would join the escape before it.
    EXPECT_EQ(utf8_to_utf16("a\xFF"
                            "b"),
              (std::wstring{L'a', 0xFFFD, L'b'}));
    // A sequence cut short gives one replacement, not one per byte.
    EXPECT_EQ(utf8_to_utf16("\xE2\x86"), (std::wstring{0xFFFD}));
    // Only the unpaired high surrogate is replaced; the x after it is kept.
    EXPECT_EQ(utf16_to_utf8(std::wstring{0xD83C, L'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16_to_utf8(std::wstring{0xDFB2}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace nb::host
