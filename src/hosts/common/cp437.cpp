/*
 * Converts text between code page 437 bytes and Unicode, in both directions through one table.
 * GLYPHS is indexed by the byte; REVERSE holds the same pairs sorted by character, built at
 * compile time, for a binary search. The two string functions walk their input and lean on the
 * single-character ones. They treat control codes differently: going out, byte 0x0A becomes the
 * glyph U+25D9, while coming in, a newline stays byte 0x0A.
 */
#include "hosts/common/cp437.hpp"

#include <algorithm>
#include <utility>

namespace nb::host {

namespace {

// Code 0 is a blank cell; 1-31 and 127 are the glyphs the adapter draws for them.
constexpr std::array<char16_t, 256> GLYPHS = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20-27
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28-2F
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30-37
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38-3F
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40-47
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48-4F
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50-57
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58-5F
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60-67
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68-6F
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70-77
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78-7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// One glyph and its byte; REVERSE is ordered by the first.
struct ReverseEntry {
    char16_t unicode;
    std::uint8_t code;
};

// Has 255 entries, not 256, since code 0 is left out: its 0x0000 marks a blank, not a character to
// be found.
constexpr std::array<ReverseEntry, 255> make_reverse() {
    std::array<ReverseEntry, 255> table{};
    for (int i = 1; i < 256; ++i) {
        table[static_cast<std::size_t>(i - 1)] = {GLYPHS[static_cast<std::size_t>(i)],
                                                  static_cast<std::uint8_t>(i)};
    }
    // The lower_bound in unicode_to_cp437 depends on this order.
    std::sort(table.begin(), table.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
    return table;
}

constexpr std::array<ReverseEntry, 255> REVERSE = make_reverse();

}  // namespace

// Defined for every byte: the table covers 0 to 255, and 0 gives a space, so a blank cell does not
// come back as 0 but as 0x20.
char32_t cp437_to_unicode(std::uint8_t code) {
    return code == 0 ? U' ' : static_cast<char32_t>(GLYPHS[code]);
}

// Finds the byte that draws a character, or nothing when the page lacks it. Control characters
// also give nothing, as the table has glyphs in their places: U+263A gives 1, but U+0001 has no
// match.
std::optional<std::uint8_t> unicode_to_cp437(char32_t ch) {
    // Printable ASCII has the same codes in both sets, so it skips the search. 0x7F is outside the
    // range because that byte draws U+2302.
    if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
    // The table's characters are 16-bit, so nothing above can match, and the cast below loses no
    // bits.
    if (ch > 0xFFFF) return std::nullopt;
    const auto it =
        std::lower_bound(REVERSE.begin(), REVERSE.end(), static_cast<char16_t>(ch),
                         [](const ReverseEntry& e, char16_t u) { return e.unicode < u; });
    // lower_bound stops at the first entry not below ch, which may be a different character, so
    // equality is still to be checked.
    if (it == REVERSE.end() || it->unicode != ch) return std::nullopt;
    return it->code;
}

// Appends one to four bytes by the size of ch. U+2592, for instance, takes the three-byte form:
// 0xE2, 0x96, 0x92.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    // A lower bound only: bytes from 0x80 up, and the glyphs of the control codes, take two or
    // three bytes each.
    out.reserve(text.size());
    // The cast matters where char is signed: a byte such as 0xB1 would otherwise be negative and
    // not index the table.
    for (const char c : text) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
    return out;
}

// Decodes one sequence per turn and writes one byte for it, so a well-formed character the page
// lacks costs a single `missing`, however many bytes it had.
std::string utf8_to_cp437(std::string_view utf8, char missing) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = 1;
        char32_t ch = lead;
        // The lead byte gives the sequence's length and the top bits of the character; the
        // continuation bytes add six bits each.
        if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            ch = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = lead < 0xF0 ? 3 : 1;
            ch = lead & 0x0FU;
        } else if (lead >= 0xC2) {
            length = 2;
            ch = lead & 0x1FU;
        } else if (lead >= 0x80) {
            length = 0;  // a continuation byte or an overlong lead: malformed
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is not read past it.
        bool good = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
        for (int k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0U) != 0x80U) good = false;
            ch = (ch << 6) | (next & 0x3FU);
        }
        if (!good) {
            out += missing;
            // Steps over one byte only, so that good text after a broken sequence is kept: 0xC3
            // 0x41 gives `missing`, then 'A'.
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        // Has to come before the lookup, which finds no code for these and would turn a newline or
        // tab into `missing`.
        if (ch < 0x20 || ch == 0x7F) {
            out += static_cast<char>(ch);  // control characters stay themselves
        } else if (const auto code = unicode_to_cp437(ch)) {
            out += static_cast<char>(*code);
        } else {
            out += missing;
        }
    }
    return out;
}

}  // namespace nb::host
