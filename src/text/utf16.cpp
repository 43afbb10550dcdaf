/*
 * Converts text between UTF-8 and UTF-16 one character at a time, putting U+FFFD where the input
 * is malformed.
 */
#include "text/utf16.hpp"

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

std::wstring utf8_to_utf16(std::string_view text) {
    std::wstring out;
    while (!text.empty()) {
        const Utf8Char c = decode_utf8(text);
        const char32_t ch = c.kind == Utf8Char::Kind::character ? c.ch : REPLACEMENT;
        if (ch < 0x10000) {
            out += static_cast<wchar_t>(ch);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction: its top bits, 0x3D, give 0xD83D and its
            // low ten, 0x200, give 0xDE00.
            out += static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        }
        text.remove_prefix(c.length);
    }
    return out;
}

std::string utf16_to_utf8(std::wstring_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<char32_t>(units[i]) & 0xFFFF;
        char32_t ch = unit;
        // A high surrogate pairs only with a low one right after it, which ++i then consumes;
        // otherwise it alone is replaced and the next unit is read afresh.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() &&
            (static_cast<char32_t>(units[i + 1]) & 0xFC00) == 0xDC00) {
            ch = 0x10000 + ((unit - 0xD800) << 10) + ((static_cast<char32_t>(units[++i]) & 0x3FF));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            ch = REPLACEMENT;
        }
        append_utf8(out, ch);
    }
    return out;
}

}  // namespace nb::host
