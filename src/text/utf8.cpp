/*
 * Decodes UTF-8 strictly and builds terminal-safe message text on top of it. utf8_length judges
 * the lead byte, decode_utf8 checks the rest, and printable walks a string by the lengths
 * decode_utf8 returns, which are at least 1, so its loop ends.
 */
#include "text/utf8.hpp"

#include <array>
#include <cstring>

namespace nb::host {

std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;  // continuation bytes; C0 and C1 only start overlong forms
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;  // F5 to F7 start values past U+10FFFF; F8 to FF are no UTF-8 at all
}

Utf8Char decode_utf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8_length(lead);
    if (length == 0) return {Utf8Char::Kind::invalid, 0, 1};
    if (length == 1) return {Utf8Char::Kind::character, lead, 1};

    constexpr std::array<unsigned, 5> LEAD_BITS = {0, 0, 0x1F, 0x0F, 0x07};
    // E2 82 AC starts as 2, becomes 82h after the second byte and 20ACh after the third.
    char32_t ch = lead & LEAD_BITS[length];
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {Utf8Char::Kind::truncated, 0, i};
        const auto next = static_cast<unsigned char>(bytes[i]);
        // The breaking byte is left out of the length: C3 41 gives invalid with length 1, and 41
        // is decoded next.
        if ((next & 0xC0U) != 0x80U) return {Utf8Char::Kind::invalid, 0, i};
        ch = (ch << 6) | (next & 0x3FU);
    }
    constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
    // The range can be judged only on the finished value: E0 80 80 gives 0, below 800h, so all
    // three bytes are invalid together.
    if (ch < SMALLEST[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
        return {Utf8Char::Kind::invalid, 0, length};
    }
    return {Utf8Char::Kind::character, ch, length};
}

std::string cannot_write(const std::string& path, int error_number) {
    return "cannot write " + printable(path) + ": " + std::strerror(error_number);
}

std::string printable(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    while (!text.empty()) {
        const Utf8Char c = decode_utf8(text);
        const bool control = c.ch < 0x20 || c.ch == 0x7F || (c.ch >= 0x80 && c.ch < 0xA0);
        if (c.kind == Utf8Char::Kind::character && !control) {
            out += text.substr(0, c.length);
        } else {
            // Escapes go byte by byte, so the control character U+0085 appears as \xC2\x85.
            for (const char byte : text.substr(0, c.length)) {
                const auto b = static_cast<unsigned char>(byte);
                out += "\\x";
                out += HEX[b >> 4];
                out += HEX[b & 0x0F];
            }
        }
        text.remove_prefix(c.length);
    }
    return out;
}

}  // namespace nb::host
