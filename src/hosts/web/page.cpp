/*
 * Passes calls between the program and the page's nbPage object through small JavaScript imports
 * that take only numbers and pointers into the program's memory. Input is pulled, one event per
 * call, while screens, text, the bell and the exit code are pushed.
 */
#include "hosts/web/page.hpp"

#include <emscripten.h>

#include <array>
#include <cstring>

// The imports from web/page.js. nb_page_wait is the only one that suspends the program
// (Asyncify): its promise settles when input arrives or the time is up.

// clang-format off
EM_ASYNC_JS(int, nb_page_wait, (double timeout_ms), {
    return await nbPage.wait(timeout_ms);
});
EM_JS(int, nb_page_has_input, (), {
    return nbPage.hasInput() ? 1 : 0;
});
EM_JS(int, nb_page_take_event, (int* fields, char* key, int key_capacity), {
    return nbPage.takeEvent(fields, key, key_capacity) ? 1 : 0;
});
EM_JS(void, nb_page_show_screen, (const std::uint16_t* glyphs, const std::uint8_t* attributes,
                                  int columns, int rows, int cursor_column, int cursor_row,
                                  int cursor_shown, int blink), {
    nbPage.showScreen(glyphs, attributes, columns, rows, cursor_column, cursor_row,
                      cursor_shown !== 0, blink !== 0);
});
// UTF8ToString reads up to the first zero byte, so text behind an embedded zero is not shown.
EM_JS(void, nb_page_show_console_text, (const char* utf8), {
    nbPage.showConsoleText(UTF8ToString(utf8));
});
EM_JS(void, nb_page_bell, (), {
    nbPage.bell();
});
EM_JS(void, nb_page_report_exit, (int exit_code), {
    nbPage.reportExit(exit_code);
});
// clang-format on

namespace nb::web {

namespace {

// The fields nb_page_take_event fills, in this order.
enum Field : std::size_t { KIND, CTRL, COLUMN, ROW, BUTTON, FIELD_COUNT };

}  // namespace

bool wait_for_page(double timeout_ms) {
    if (page_has_input()) return true;
    return nb_page_wait(timeout_ms) != 0;
}

void give_page_a_turn() {
    // No look at page_has_input() first, unlike wait_for_page(): the program suspends even with
    // input waiting.
    nb_page_wait(0);
}

bool page_has_input() {
    return nb_page_has_input() != 0;
}

bool take_page_event(PageEvent& event) {
    // Both buffers start zeroed, so whatever the page leaves unwritten reads as 0 or an empty key.
    std::array<int, FIELD_COUNT> fields{};
    std::array<char, 64> key{};
    if (nb_page_take_event(fields.data(), key.data(), static_cast<int>(key.size())) == 0) {
        return false;
    }
    // The page's number is the enumerator's position (0 key, 4 break_key), so reordering Kind
    // changes what events mean.
    event.kind = static_cast<PageEvent::Kind>(fields[KIND]);
    // strnlen stops at the buffer's 64 bytes even if no terminator was written.
    event.key.assign(key.data(), strnlen(key.data(), key.size()));
    event.ctrl = fields[CTRL] != 0;
    event.column = fields[COLUMN];
    event.row = fields[ROW];
    event.button = fields[BUTTON];
    return true;
}

void show_screen(const PageScreen& screen) {
    // The spans' lengths are not passed on: each must hold columns * rows cells, 2000 for 80 by
    // 25.
    nb_page_show_screen(screen.glyphs.data(), screen.attributes.data(), screen.columns, screen.rows,
                        screen.cursor_column, screen.cursor_row, screen.cursor_shown ? 1 : 0,
                        screen.blink ? 1 : 0);
}

void show_console_text(const std::string& utf8) {
    nb_page_show_console_text(utf8.c_str());
}

void ring_page_bell() {
    nb_page_bell();
}

void report_exit(int exit_code) {
    nb_page_report_exit(exit_code);
}

}  // namespace nb::web
