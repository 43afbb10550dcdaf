#include "hosts/terminal/glyph_set.hpp"

#include <string_view>

#include "text/cp437.hpp"

namespace nb::host {

namespace {

// Each code page 437 code as one ASCII character, 16 to a line (codes 0x00, 0x10, ...). A "~"
// marks a code with a letter of the line-drawing set below; the blank of code 0xFF stays blank.
constexpr std::string_view ASCII_OF_CP437 =
    " oov~++oooooodd*"   // 00 ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS_|~~~~L-^v"   // 10 ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70 ... ⌂
    "CueaaaaceeeiiiAA"   // 80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUc~YPf"   // 90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--?"
    "?!<>"               // A0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "~~~~~~~~~~~~~~~~"   // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "~~~~~~~~~~~~~~~~"   // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "~~~~~~~~~~~~~~~~"   // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBG~SsutFOOd8fen"   // E0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=~~~()/~~~~vn2~ ";  // F0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■

struct LineDrawing {
    std::uint8_t code;
    char letter;    // the VT100 special graphics character
    char fallback;  // ASCII, where the terminal's set lacks it
};

constexpr LineDrawing LINE_DRAWING[] = {
    {0x04, '`', '+'},
    {0x18, '-', '^'},
    {0x19, '.', 'v'},
    {0x1A, '+', '>'},
    {0x1B, ',', '<'},
    {0x9C, '}', 'L'},
    {0xE3, '{', 'p'},
    {0xF1, 'g', '#'},
    {0xF2, 'z', '>'},
    {0xF3, 'y', '<'},
    {0xF8, 'f', 'o'},
    {0xF9, '~', '.'},
    {0xFA, '~', '.'},
    {0xFE, '0', '#'},
    {0xB0, 'a', '#'},
    {0xB1, 'a', '#'},
    {0xB2, 'a', '#'},
    {0xDB, '0', '#'},
    {0xDC, '0', '#'},
    {0xDD, '0', '#'},
    {0xDE, '0', '#'},
    {0xDF, '0', '#'},
    // lines: ─ │ and the corners, tees and crosses, single and double alike
    {0xC4, 'q', '-'},
    {0xCD, 'q', '='},
    {0xB3, 'x', '|'},
    {0xBA, 'x', '|'},
    {0xDA, 'l', '+'},
    {0xC9, 'l', '+'},
    {0xD6, 'l', '+'},
    {0xD5, 'l', '+'},
    {0xBF, 'k', '+'},
    {0xBB, 'k', '+'},
    {0xB7, 'k', '+'},
    {0xB8, 'k', '+'},
    {0xC0, 'm', '+'},
    {0xC8, 'm', '+'},
    {0xD3, 'm', '+'},
    {0xD4, 'm', '+'},
    {0xD9, 'j', '+'},
    {0xBC, 'j', '+'},
    {0xBD, 'j', '+'},
    {0xBE, 'j', '+'},
    {0xC3, 't', '+'},
    {0xCC, 't', '+'},
    {0xC7, 't', '+'},
    {0xC6, 't', '+'},
    {0xB4, 'u', '+'},
    {0xB9, 'u', '+'},
    {0xB6, 'u', '+'},
    {0xB5, 'u', '+'},
    {0xC2, 'w', '+'},
    {0xCB, 'w', '+'},
    {0xD2, 'w', '+'},
    {0xD1, 'w', '+'},
    {0xC1, 'v', '+'},
    {0xCA, 'v', '+'},
    {0xD0, 'v', '+'},
    {0xCF, 'v', '+'},
    {0xC5, 'n', '+'},
    {0xCE, 'n', '+'},
    {0xD7, 'n', '+'},
    {0xD8, 'n', '+'},
};

}  // namespace

NarrowGlyph narrow_glyph(char32_t glyph, const TermCaps& caps) {
    if (glyph >= 0x20 && glyph < 0x7F) return {static_cast<char>(glyph), false};
    if (glyph == U'\u00A0') return {' ', false};
    const auto code = unicode_to_cp437(glyph);
    if (!code) return {'?', false};
    const char ascii = ASCII_OF_CP437[*code];
    if (ascii != '~' || (*code >= 0x20 && *code < 0x7F)) return {ascii, false};
    for (const LineDrawing& l : LINE_DRAWING) {
        if (l.code != *code) continue;
        if (caps.acs[static_cast<unsigned char>(l.letter)] != 0) {
            return {l.letter, true};
        }
        return {l.fallback, false};
    }
    return {'?', false};
}

void GlyphWriter::enter(std::string& out, Set set) {
    if (set == set_) return;
    out += set == Set::line_drawing ? caps_.enter_line_drawing : caps_.exit_line_drawing;
    set_ = set;
}

void GlyphWriter::put(std::string& out, char32_t glyph) {
    if (caps_.utf8) {
        append_utf8(out, glyph);
        return;
    }
    const NarrowGlyph n = narrow_glyph(glyph, caps_);
    if (n.line_drawing) {
        enter(out, Set::line_drawing);
        out += caps_.acs[static_cast<unsigned char>(n.ch)];
    } else {
        if (set_ != Set::ordinary && !caps_.exit_line_drawing.empty()) {
            enter(out, Set::ordinary);
        }
        out += n.ch;
    }
}

void GlyphWriter::finish(std::string& out) {
    if (!caps_.utf8 && set_ != Set::ordinary && !caps_.exit_line_drawing.empty()) {
        enter(out, Set::ordinary);
    }
}

}  // namespace nb::host
