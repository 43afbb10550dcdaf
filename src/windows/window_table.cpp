#include "windows/window_table.hpp"

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"

namespace nb {

namespace {

// Code page 437 double-line frame characters.
constexpr std::uint8_t FRAME_HORIZONTAL = 205;    // ═
constexpr std::uint8_t FRAME_VERTICAL = 186;      // ║
constexpr std::uint8_t FRAME_TOP_LEFT = 201;      // ╔
constexpr std::uint8_t FRAME_TOP_RIGHT = 187;     // ╗
constexpr std::uint8_t FRAME_BOTTOM_LEFT = 200;   // ╚
constexpr std::uint8_t FRAME_BOTTOM_RIGHT = 188;  // ╝

// A frame may reach column 80 although the game screen has 40; an interior may not.
constexpr std::int16_t FRAME_MAX_COLUMN = 80;
constexpr std::int16_t INTERIOR_MAX_COLUMN = 40;
constexpr std::int16_t SCREEN_ROWS = 25;

[[noreturn]] void out_of_bounds(const char* what, std::int16_t n) {
    write_text(what);
    write_int(n);
    write_text(" out of bounds");
    write_line_end();
    halt(0);
}

}  // namespace

// clang-format off
std::array<WindowRec, WINDOW_COUNT> window_table{{
    // x1  y1  x2  y2 line text back      window
    {   1,  5,  6,  9,  0,  14,  0 },  //  1 grid row 1, column 1: yellow on black
    {   7,  5, 12,  9,  0,  14,  1 },  //  2 grid row 1, column 2: yellow on blue
    {  13,  5, 18,  9,  0,  14,  2 },  //  3 grid row 1, column 3: yellow on green
    {  19,  5, 24,  9,  0,  14,  3 },  //  4 grid row 1, column 4: yellow on cyan
    {   1, 10,  6, 14,  0,  14,  4 },  //  5 grid row 2, column 1: yellow on red
    {   7, 10, 12, 14,  0,  14,  5 },  //  6 grid row 2, column 2: yellow on magenta
    {  13, 10, 18, 14,  0,  14,  6 },  //  7 grid row 2, column 3: yellow on brown
    {  19, 10, 24, 14,  0,  14,  7 },  //  8 grid row 2, column 4: yellow on light grey
    {   1, 15,  6, 19,  0,  14,  0 },  //  9 grid row 3, column 1: yellow on black
    {   7, 15, 12, 19,  0,  14,  1 },  // 10 grid row 3, column 2: yellow on blue
    {  13, 15, 18, 19,  0,  14,  2 },  // 11 grid row 3, column 3: yellow on green
    {  19, 15, 24, 19,  0,  14,  3 },  // 12 grid row 3, column 4: yellow on cyan
    {   1, 20,  6, 24,  0,  14,  4 },  // 13 grid row 4, column 1: yellow on red
    {   7, 20, 12, 24,  0,  14,  5 },  // 14 grid row 4, column 2: yellow on magenta
    {  13, 20, 18, 24,  0,  14,  6 },  // 15 grid row 4, column 3: yellow on brown
    {  19, 20, 24, 24,  0,  14,  7 },  // 16 grid row 4, column 4: yellow on light grey
    {  30,  5, 40,  9,  0,  12,  0 },  // 17 WIN_TARGET: light red on black, 9 x 3
    {  30, 11, 40, 13,  0,  14,  1 },  // 18 WIN_TIME: yellow on blue, 9 x 1
    {  30, 15, 40, 17,  0,  14,  1 },  // 19 WIN_BEST: yellow on blue, 9 x 1
    {  30, 19, 40, 22,  0,  14,  1 },  // 20 WIN_AGAIN: yellow on blue, 9 x 2
    {   1,  1, 40,  3,  0,   9,  7 },  // 21 WIN_TITLE: light blue on light grey, 38 x 1
}};
// clang-format on

WindowRec& window_rec(std::int16_t n) {
    static WindowRec no_window{};  // all zero: fails both bounds tests
    if (n < 1 || n > WINDOW_COUNT) {
        no_window = WindowRec{};
        return no_window;
    }
    return window_table[static_cast<std::size_t>(n - 1)];
}

void draw_frame(std::int16_t n) {
    draw_frame_of(window_rec(n), n);
}

void enter_window(std::int16_t n) {
    enter_window_of(window_rec(n), n);
}

void draw_frame_of(const WindowRec& w, std::int16_t n) {
    if (!(w.x1 >= 1 && w.y1 >= 1 && w.x2 <= FRAME_MAX_COLUMN && w.y2 <= SCREEN_ROWS &&
          w.x1 < w.x2 && w.y1 < w.y2)) {
        out_of_bounds("Program error: Window frame ", n);
    }
    set_window(1, 1, 40, 25);
    for (std::int16_t c = static_cast<std::int16_t>(w.x1 + 1); c <= w.x2 - 1; ++c) {
        go_to(c, w.y1);
        write_char(FRAME_HORIZONTAL);
        go_to(c, w.y2);
        write_char(FRAME_HORIZONTAL);
    }
    for (std::int16_t r = static_cast<std::int16_t>(w.y1 + 1); r <= w.y2 - 1; ++r) {
        go_to(w.x1, r);
        write_char(FRAME_VERTICAL);
        go_to(w.x2, r);
        write_char(FRAME_VERTICAL);
    }
    go_to(w.x1, w.y1);
    write_char(FRAME_TOP_LEFT);
    go_to(w.x2, w.y1);
    write_char(FRAME_TOP_RIGHT);
    go_to(w.x1, w.y2);
    write_char(FRAME_BOTTOM_LEFT);
    // Console output in the screen's last cell would scroll the screen; the video service
    // places the character without moving the cursor and keeps the cell's colours.
    go_to(w.x2, w.y2);
    put_char_here(FRAME_BOTTOM_RIGHT);
    go_to(static_cast<std::int16_t>(w.x1 + 1), static_cast<std::int16_t>(w.y1 + 1));
}

void enter_window_of(const WindowRec& w, std::int16_t n) {
    const auto left = static_cast<std::int16_t>(w.x1 + 1);
    const auto top = static_cast<std::int16_t>(w.y1 + 1);
    const auto right = static_cast<std::int16_t>(w.x2 - 1);
    const auto bottom = static_cast<std::int16_t>(w.y2 - 1);
    if (!(left >= 1 && top >= 1 && right <= INTERIOR_MAX_COLUMN && bottom <= SCREEN_ROWS &&
          left <= right && top <= bottom)) {
        out_of_bounds("Program error: Window ", n);
    }
    set_window(left, top, right, bottom);
}

void reset_window_lines() {
    for (WindowRec& w : window_table) w.line = 0;
}

}  // namespace nb
