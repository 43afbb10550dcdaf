#include "windows/window_text.hpp"

#include <algorithm>
#include <string_view>

#include "devices/console.hpp"
#include "windows/window_table.hpp"

namespace nb {

namespace {

constexpr std::string_view CUT_MARK = "...";

// A text longer than the window's capacity keeps its first capacity - 3 characters and ends
// in "...".
Text cut_to_capacity(const Text& text, int capacity) {
    if (static_cast<int>(text.size()) <= capacity) return text;
    const int kept = capacity - static_cast<int>(CUT_MARK.size());
    Text cut(kept < 1 ? std::string_view()
                      : std::string_view(text).substr(0, static_cast<std::size_t>(kept)));
    cut.append(CUT_MARK);
    return cut;
}

}  // namespace

void window_scroll(std::int16_t n) {
    go_to(1, 1);
    delete_line();
    go_to(1, interior_height(window_rec(n)));
}

void window_write(std::int16_t n, const Text& text) {
    WindowRec& w = window_rec(n);
    const int width = interior_width(w);
    const int height = interior_height(w);
    // The capacity is H x W - 1, not H x (W - 1): a text of full capacity in a window of several
    // lines needs one chunk more than there are lines, and scrolls its first chunk away.
    Text shown = cut_to_capacity(text, height * width - 1);
    set_back_color(w.back_color);
    enter_window(n);
    set_text_color(w.text_color);
    if (shown.empty()) shown.push_back(' ');
    // A chunk never reaches the interior's last column, so the console never wraps or scrolls
    // by itself. An interior one column wide still gets chunks of one character.
    const auto chunk_length = static_cast<std::size_t>(std::max(width - 1, 1));
    for (std::size_t from = 0; from < shown.size(); from += chunk_length) {
        const std::int16_t cur = w.line;
        if (cur < height) {
            go_to(1, static_cast<std::int16_t>(cur + 1));
        } else {
            window_scroll(n);
        }
        write_text(shown.substr(from, chunk_length));
        if (cur < height) ++w.line;
    }
}

void window_clear(std::int16_t n) {
    enter_window(n);
    // Only for the colours it makes current; the clear wipes out what it wrote.
    window_write(n, " ");
    clear_window();
    window_rec(n).line = 0;
}

}  // namespace nb
