// The 21 fixed windows of the game screen, their frames, and entering a window's interior.
#pragma once

#include <array>
#include <cstdint>

namespace nb {

// One window: a double-line frame on the screen (1-based columns and rows) and its interior,
// columns x1 + 1 to x2 - 1 and rows y1 + 1 to y2 - 1. `line` counts the interior lines in use
// since the window was last cleared; it is the only field that changes at run time.
struct WindowRec {
    std::int16_t x1;
    std::int16_t y1;
    std::int16_t x2;
    std::int16_t y2;
    std::int16_t line;
    std::int16_t text_color;
    std::int16_t back_color;
};

inline constexpr std::int16_t WINDOW_COUNT = 21;

// Windows 1-16 are the grid cells, row by row from the top left; the rest have names.
inline constexpr std::int16_t WIN_TARGET = 17;
inline constexpr std::int16_t WIN_TIME = 18;
inline constexpr std::int16_t WIN_BEST = 19;
inline constexpr std::int16_t WIN_AGAIN = 20;
inline constexpr std::int16_t WIN_TITLE = 21;

// Window n is window_table[n - 1].
extern std::array<WindowRec, WINDOW_COUNT> window_table;

// Window n of the table. A number outside 1-21 names no window: it gives a record whose frame
// and interior fail every bounds test, so the window operations stop with their message.
WindowRec& window_rec(std::int16_t n);

// Interior width and height.
inline std::int16_t interior_width(const WindowRec& w) {
    return static_cast<std::int16_t>(w.x2 - w.x1 - 1);
}
inline std::int16_t interior_height(const WindowRec& w) {
    return static_cast<std::int16_t>(w.y2 - w.y1 - 1);
}

// Draws the frame of window n in the current colours; its bottom-right corner keeps the
// attribute its cell had. Afterwards the whole screen is the active window and the cursor stands
// on the first interior cell. Stops the run when the frame leaves columns 1-80 or rows 1-25.
void draw_frame(std::int16_t n);

// Makes the interior of window n the active console window. Stops the run when the interior is
// empty or leaves the 40 x 25 screen.
void enter_window(std::int16_t n);

// The same two on a given record; n is only the number their messages name. Lets a rectangle
// that is not in the table be framed and entered.
void draw_frame_of(const WindowRec& w, std::int16_t n);
void enter_window_of(const WindowRec& w, std::int16_t n);

// Every window's line count back to 0, as at program start.
void reset_window_lines();

}  // namespace nb
