#include "windows/window_prompt.hpp"

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "windows/window_table.hpp"
#include "windows/window_text.hpp"

namespace nb {

namespace {

// Key codes the prompt tells apart.
enum KeyCode : std::uint8_t {
    KEY_EXTENDED = 0,  // an arrow or function key: its scan code follows
    KEY_CTRL_C = 3,
    KEY_BACKSPACE = 8,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_FIRST_PRINTABLE = 32,
};

}  // namespace

void window_prompt(std::int16_t n, const Text& prompt, Text& answer) {
    WindowRec& w = window_rec(n);
    enter_window(n);
    const std::int16_t width = interior_width(w);
    const std::int16_t height = interior_height(w);

    // The prompt row is placed as window_write places a chunk.
    const std::int16_t cur = w.line;
    std::int16_t row = height;
    if (cur < height) {
        row = static_cast<std::int16_t>(cur + 1);
        go_to(1, row);
    } else {
        window_scroll(n);
    }

    const auto prompt_length = static_cast<std::int16_t>(prompt.size());
    if (prompt.size() >= static_cast<std::size_t>(width)) {
        write_text("Program error: prompt too long");
        beep();
        halt(0);
    }
    write_text(prompt);
    // The interior column of the last character on the row; typing uses columns P + 1 to W - 1.
    std::int16_t column = prompt_length;
    flush_keyboard();
    answer.clear();

    for (bool finished = false; !finished;) {
        const std::uint8_t key = read_key();
        switch (key) {
            case KEY_ENTER:
                finished = true;
                break;
            case KEY_EXTENDED:
                beep();
                read_key();  // the scan code, dropped
                break;
            case KEY_BACKSPACE:
                if (column > prompt_length) {
                    go_to(column, row);
                    write_char(' ');
                    go_to(column, row);
                    --column;
                    answer.pop_back();
                } else {
                    beep();
                }
                break;
            case KEY_CTRL_C:
            case KEY_ESCAPE:
                // The leading blank covers the last character on the row; the rest runs on
                // into the next line, scrolling the window on its last line.
                beep();
                go_to(column, row);
                write_text(" EXIT stops");
                finished = true;
                break;
            default:
                if (key < KEY_FIRST_PRINTABLE) {
                    beep();
                } else if (column < width - 1) {
                    ++column;
                    go_to(column, row);
                    write_char(key);
                    answer.push_back(static_cast<char>(key));
                } else {
                    beep();
                }
                break;
        }
    }
    if (cur < height) ++w.line;
}

}  // namespace nb
