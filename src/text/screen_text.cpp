/*
 * Renders the screen in two passes: the first finds where each row and the text end, the second
 * emits glyphs up to those ends.
 */
#include "text/screen_text.hpp"

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace nb::host {

std::string screen_text(const pc::VideoAdapter& video, ScreenTextForm form) {
    const bool trimmed = form != ScreenTextForm::grid;
    // With -1, an entirely blank report yields an empty string.
    int last_row = form == ScreenTextForm::console ? video.cursor_row() : -1;
    if (!trimmed) last_row = video.rows() - 1;
    int row_ends[pc::MEMORY_ROWS] = {};
    for (int r = 0; r < video.rows() && r < pc::MEMORY_ROWS; ++r) {
        int end = trimmed ? 0 : video.columns();
        for (int c = 0; trimmed && c < video.columns(); ++c) {
            // Blanks before a later character are kept: a row with its last character at column 2
            // ends at 3.
            if (!blank_code(video.cell(c, r).ch)) end = c + 1;
        }
        row_ends[r] = end;
        if (end > 0 && r > last_row) last_row = r;
    }
    std::string text;
    for (int r = 0; r <= last_row && r < pc::MEMORY_ROWS; ++r) {
        for (int c = 0; c < row_ends[r]; ++c)
            append_utf8(text, cp437_to_unicode(video.cell(c, r).ch));
        text += '\n';
    }
    return text;
}

}  // namespace nb::host
