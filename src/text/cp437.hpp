// Code page 437 and Unicode: the glyph of every one of the 256 codes, control codes included.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nb::host {

// The Unicode character that shows code page 437 code `code` (0 shows as a blank cell).
char32_t cp437_to_unicode(std::uint8_t code);

// The code page 437 code whose glyph is `ch`, if there is one. Codes 1-31 and 127 answer for
// their glyphs only, never for the control characters.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch);

// UTF-8 of one character.
void append_utf8(std::string& out, char32_t ch);

// A code page 437 text shown as UTF-8, every byte as its glyph.
std::string cp437_to_utf8(std::string_view text);

// What stands for a character code page 437 lacks, and for bytes that are no UTF-8: 254, the
// small square. It is no character the command line gives a meaning to ("/", "?", "h", "H"),
// no letter that case folding changes, and no control code.
constexpr char CP437_STAND_IN = static_cast<char>(0xFE);

// UTF-8 as code page 437: characters the code page has become their codes, control characters
// stay themselves, every other character and every invalid sequence becomes one `stand_in`.
std::string utf8_to_cp437(std::string_view utf8, char stand_in = CP437_STAND_IN);

}  // namespace nb::host
