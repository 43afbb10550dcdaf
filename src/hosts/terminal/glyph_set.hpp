// The characters a terminal that is not in UTF-8 mode gets for code page 437's glyphs: ASCII,
// and the lines, blocks and signs of the terminal's line-drawing set (terminfo's "acsc", the
// VT100's special graphics), with ASCII for what its set lacks. Lines come out single.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/terminfo.hpp"

namespace nb::host {

// What stands for a glyph: `ch` itself, or the character that the terminal's line-drawing set
// shows for the VT100 letter `ch`.
struct NarrowGlyph {
    char ch = ' ';
    bool line_drawing = false;
    friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};

// The glyph on a terminal whose line-drawing set is `caps.acs`: a glyph of code page 437 (as
// cp437_to_unicode gives it), ASCII as itself, anything else as "?".
NarrowGlyph narrow_glyph(char32_t glyph, const TermCaps& caps);

// Writes glyphs as the terminal takes them: UTF-8, or ASCII and the line-drawing set, which
// it enters and leaves as needed.
class GlyphWriter {
  public:
    explicit GlyphWriter(const TermCaps& caps) : caps_(caps) {}
    void put(std::string& out, char32_t glyph);
    // Other output ("sgr0" on many terminals) may have left the line-drawing set: the next
    // glyph says which set it needs.
    void forget() { set_ = Set::unknown; }
    // The terminal's ordinary characters again.
    void finish(std::string& out);

  private:
    enum class Set : std::uint8_t { unknown, ordinary, line_drawing };
    void enter(std::string& out, Set set);

    const TermCaps& caps_;
    Set set_ = Set::unknown;
};

}  // namespace nb::host
