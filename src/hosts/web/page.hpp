// The page the program runs in, as the browser host sees it: input the page has taken, the one
// wait the program makes, and the screen shown to the player. The page's side is web/page.js.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nb::web {

// What the page took from the player, oldest first.
struct PageEvent {
    enum class Kind : std::uint8_t {
        key,         // key: the key's name as the page names it ("a", "Enter", "F1", ...)
        mouse_move,  // column, row: the cell under the pointer, 0-based
        mouse_down,  // button: 0 left, 1 middle, 2 right, as the page numbers them
        mouse_up,    // button
        break_key,   // Ctrl and Pause/Break together
    };
    Kind kind = Kind::key;
    std::string key;
    bool ctrl = false;
    int column = 0;
    int row = 0;
    int button = 0;
};

// Waits until the page has input for the program or timeout_ms has passed, letting the page
// run meanwhile; a negative timeout waits for input only. Returns at once, without giving
// the page a turn, when input is already waiting. True when input is waiting.
bool wait_for_page(double timeout_ms);

// Lets the page run once (its input handlers, its drawing) and comes straight back.
void give_page_a_turn();

bool page_has_input();
// The oldest event not yet taken; false when there is none.
bool take_page_event(PageEvent& event);

// The screen as the page shows it: a glyph (a Unicode character of the basic plane) and an
// attribute byte for each cell, row by row.
struct PageScreen {
    std::span<const std::uint16_t> glyphs;
    std::span<const std::uint8_t> attributes;
    int columns = 0;
    int rows = 0;
    int cursor_column = 0;
    int cursor_row = 0;
    bool cursor_shown = false;
    bool blink = true;  // attribute bit 7 blinks; false: it brightens the background
};
void show_screen(const PageScreen& screen);
// The host's own screen: plain text in the page's console area, replacing what it showed.
void show_console_text(const std::string& utf8);
void ring_page_bell();
// The program has ended with exit_code.
void report_exit(int exit_code);

}  // namespace nb::web
