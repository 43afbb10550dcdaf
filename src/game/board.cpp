#include "game/board.hpp"

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "windows/window_table.hpp"
#include "windows/window_text.hpp"

namespace nb {

namespace {

struct BoxLabel {
    std::int16_t window;
    const char* text;  // begins with a blank, so its first letter stands over the interior
};

// Each label stands on the row above its box, from the box's left frame column.
constexpr BoxLabel BOX_LABELS[] = {
    {WIN_TARGET, " Target:"},
    {WIN_TIME, " Time:"},
    {WIN_BEST, " Best time:"},  // ends in column 40
    {WIN_AGAIN, " Again:"},
};

constexpr std::int16_t LABEL_TEXT_COLOR = 4;  // red
constexpr std::int16_t LABEL_BACK_COLOR = 7;  // light grey

Board start_board() {
    Board b{};
    for (std::int16_t i = 0; i < CELL_COUNT; ++i) b[static_cast<std::size_t>(i)] = i;
    return b;
}

}  // namespace

Board board = start_board();

void reset_board() {
    board = start_board();
}

void draw_board() {
    set_window(1, 1, 40, 25);
    set_text_color(LABEL_TEXT_COLOR);
    set_back_color(LABEL_BACK_COLOR);
    for (const BoxLabel& label : BOX_LABELS) {
        const WindowRec& w = window_rec(label.window);
        go_to(w.x1, static_cast<std::int16_t>(w.y1 - 1));
        write_text(label.text);
    }
    for (std::int16_t n = 1; n <= WINDOW_COUNT; ++n) {
        colors_board();
        draw_frame(n);
        window_clear(n);
    }
}

void draw_title() {
    window_write(WIN_TITLE, TITLE_TEXT);
}

}  // namespace nb
