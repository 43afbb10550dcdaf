/*
 * Checks the exact bytes that PlainLines and screen_lines produce when a PC text screen is shown
 * as ordinary terminal lines. The replay tests share one path: a PlainLines gets made-up
 * capabilities, is anchored, takes a list of screen events, and its whole output is compared. The
 * last test fills a VideoAdapter with cells and renders it in one call. An extra or reordered
 * sequence fails a test even where a terminal would look the same.
 */
#include "hosts/terminal/plain_lines.hpp"

#include <gtest/gtest.h>

#include "support/screen_events.hpp"

namespace nb::host {
namespace {

using test::cursor;
using test::put;
using test::scroll;

// Capabilities spelled out, so the bytes read at a glance.
TermCaps test_caps() {
    TermCaps c;
    c.known = true;
    c.depth = ColourDepth::sixteen;
    c.sgr0 = "<0>";
    c.bold = "<b>";
    c.cursor_up1 = "<up>";
    c.cursor_right1 = "<rt>";
    for (int i = 0; i < 16; ++i) {
        c.foreground[static_cast<std::size_t>(i)] = "<f" + std::to_string(i) + ">";
        c.background[static_cast<std::size_t>(i)] = "<g" + std::to_string(i) + ">";
    }
    return c;
}

std::string line_ends(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

TEST(PlainLines, ReplaysTheJournalAtTheTerminalsCursor) {
    const TermCaps caps = test_caps();
    struct Case {
        const char* name;
        std::vector<pc::ScreenEvent> events;
        std::string bytes;
    };
    // Text in 0x07, the start attribute, brings no colour bytes. Attribute 0x0E is PC colour 14:
    // bright (8) plus red and green. The terminal counts red as 1 and green as 2, so it becomes 8
    // + 3 = 11, hence <f11>.
    const std::vector<Case> cases = {
        {"text and a line end",
         {put(0, 0, 'O'), cursor(1, 0), put(1, 0, 'K'), cursor(2, 0), cursor(0, 1)},
         "\rOK\r\n"},
        {"colours other than the start colours",
         {put(0, 0, 'y', 0x0E), put(1, 0, 'n')},
         "\r<0><f11><g0>y<0>n"},
        {"a scroll at the bottom row keeps to the terminal's line",
         {cursor(0, 24), put(0, 24, 'a'), scroll(1), cursor(0, 24), put(0, 24, 'b')},
         line_ends(24) + "a\r\nb"},
        {"a jump right and back up",
         {put(3, 1, 'x'), put(0, 0, 'z')},
         "\r\n\r<rt><rt><rt>x<up>\rz"},
        {"a control code as its glyph", {put(0, 0, '\x1b'), put(1, 0, '\x07')}, "\r←•"},
    };
    for (const Case& c : cases) {
        PlainLines lines(caps, 0x07, 80);
        lines.anchor(0, 0);
        std::string out;
        lines.replay(c.events, out);
        lines.finish(out);
        EXPECT_EQ(out, c.bytes) << c.name;
    }
}

TEST(PlainLines, ARowWiderThanTheTerminalWrapsOntoTheNextLines) {
    TermCaps caps = test_caps();
    caps.auto_margins = true;
    caps.eat_newline = true;
    // Five PC columns on a terminal of two: "abcde" on three lines, then the next row below.
    std::vector<pc::ScreenEvent> events;
    for (int c = 0; c < 5; ++c) events.push_back(put(c, 0, static_cast<char>('a' + c)));
    events.push_back(cursor(0, 1));
    events.push_back(put(0, 1, 'z'));
    events.push_back(put(3, 0, 'D'));  // back up into the wrapped row
    PlainLines lines(caps, 0x07, 2);
    lines.anchor(0, 0);
    std::string out;
    lines.replay(events, out);
    EXPECT_EQ(out, "\rab\r\ncd\r\ne\r\nz<up><up>D");
}

TEST(PlainLines, ColoursEndBeforeEveryLineEnd) {
    const TermCaps caps = test_caps();
    PlainLines lines(caps, 0x07, 80);
    lines.anchor(0, 0);
    std::string out;
    // Both rows have the same colours, yet they are reset before the line end and set afresh after
    // it.
    lines.replay(std::vector{put(0, 0, 'y', 0x0E), cursor(0, 1), put(0, 1, 'n', 0x0E)}, out);
    lines.finish(out);
    EXPECT_EQ(out, "\r<0><f11><g0>y<0>\r\n<0><f11><g0>n<0>");
}

TEST(PlainLines, ScreenAsTerminalLines) {
    pc::VideoAdapter v;
    v.set_mode(pc::MODE_80X25_COLOUR);
    const std::string hello = "Hi \x1b";
    for (std::size_t i = 0; i < hello.size(); ++i) {
        v.set_cell(static_cast<int>(i), 1, pc::Cell{static_cast<std::uint8_t>(hello[i]), 0x0E});
    }
    const TermCaps caps = test_caps();
    // The blank row 0 still gives a line end; the blank rows below the text give none.
    EXPECT_EQ(screen_lines(v, caps, 0x07, false), "\r\n<0><f11><g0>Hi ←<0>\r\n");

    v.set_mode(pc::MODE_40X25_COLOUR);
    v.set_cell(0, 0, pc::Cell{0xC9, 0x07});
    v.set_cell(1, 0, pc::Cell{'7', 0x07});
    EXPECT_EQ(screen_lines(v, caps, 0x07, true), "<0> ╔7\r\n");
}

}  // namespace
}  // namespace nb::host
