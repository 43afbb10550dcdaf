/*
 * Checks how picture glyphs become output on terminals with and without UTF-8. The capabilities
 * are filled in by hand, with readable markers in place of real escape sequences, so a wrong
 * switch shows up in the compared string. One glyph at a time is mapped to a character and a
 * line-drawing flag, then whole runs go through the writer, which must be finished before its
 * output is complete.
 */
#include "hosts/terminal/glyph_set.hpp"

#include <gtest/gtest.h>

#include "text/cp437.hpp"

namespace nb::host {
namespace {

// A terminal that is not in UTF-8 mode, with a VT100's line-drawing set (xterm's acsc).
TermCaps narrow_caps() {
    TermCaps c;
    c.known = true;
    c.utf8 = false;
    c.enter_line_drawing = "<acs>";
    c.exit_line_drawing = "</acs>";
    // The pairs name each letter twice, so mapping every character to itself gives the same table
    // as reading them pair by pair.
    for (const char letter : std::string("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~")) {
        c.acs[static_cast<unsigned char>(letter)] = letter;
    }
    return c;
}

TEST(GlyphSet, NarrowGlyphs) {
    const TermCaps caps = narrow_caps();
    struct Case {
        char32_t glyph;
        NarrowGlyph narrow;
    };
    const Case cases[] = {
        {U'7', {'7', false}}, {U'═', {'q', true}},  {U'─', {'q', true}},
        {U'║', {'x', true}},  {U'╔', {'l', true}},  {U'╗', {'k', true}},
        {U'╚', {'m', true}},  {U'╝', {'j', true}},  {U'╬', {'n', true}},
        {U'▒', {'a', true}},  {U'°', {'f', true}},  {U'é', {'e', false}},
        {U'½', {'?', false}}, {U'☺', {'o', false}}, {U'€', {'?', false}},
        {U'█', {'#', false}},  // xterm's set has no block ("0")
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow_glyph(c.glyph, caps), c.narrow) << static_cast<int>(c.glyph);
    }
    // Without a line-drawing set: ASCII lines.
    TermCaps plain;
    plain.utf8 = false;
    EXPECT_EQ(narrow_glyph(U'═', plain), (NarrowGlyph{'=', false}));
    EXPECT_EQ(narrow_glyph(U'║', plain), (NarrowGlyph{'|', false}));
    EXPECT_EQ(narrow_glyph(U'╔', plain), (NarrowGlyph{'+', false}));
}

TEST(GlyphSet, EveryCodePageGlyphIsOneAsciiCharacter) {
    TermCaps plain;
    plain.utf8 = false;
    for (int code = 0; code < 256; ++code) {
        const NarrowGlyph n =
            narrow_glyph(cp437_to_unicode(static_cast<std::uint8_t>(code)), plain);
        // Both bounds matter: control codes fall below the blank, DEL is shut out above, and where
        // char is signed a byte from 0x80 up is negative and fails here.
        EXPECT_GE(n.ch, ' ') << code;
        EXPECT_LT(n.ch, '\x7f') << code;
    }
}

TEST(GlyphSet, TheWriterEntersAndLeavesTheLineDrawingSet) {
    const TermCaps caps = narrow_caps();
    GlyphWriter w(caps);
    std::string out;
    for (const char32_t g : std::u32string(U"╔═╗ab║")) w.put(out, g);
    // The last glyph is a line, so the set is still on; only finish adds the closing </acs>.
    w.finish(out);
    EXPECT_EQ(out, "<acs>lqk</acs>ab<acs>x</acs>");

    TermCaps utf8;
    GlyphWriter u(utf8);
    out.clear();
    u.put(out, U'╔');
    u.finish(out);
    EXPECT_EQ(out, "╔");
}

}  // namespace
}  // namespace nb::host
