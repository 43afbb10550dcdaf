/*
 * Turns video memory into text that tests can compare, as glyphs, as attribute letters or as a
 * single trimmed row. Callers count rows from 1 and the adapter from 0, hence the r - 1 in each
 * read.
 */
#include "support/screen.hpp"

#include "text/cp437.hpp"

namespace nb::test {

// A glyph outside ASCII takes several bytes, so a byte offset in a line need not be its column.
std::string screen_text(const pc::VideoAdapter& video, int first_row, int last_row) {
    std::string out;
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = 0; c < video.columns(); ++c) {
            host::append_utf8(out, host::cp437_to_unicode(video.cell(c, r - 1).ch));
        }
        out += '\n';
    }
    return out;
}

std::string screen_text(const pc::VideoAdapter& video) {
    return screen_text(video, 1, video.rows());
}

std::string screen_attrs(const pc::VideoAdapter& video, const std::map<std::uint8_t, char>& legend,
                         int first_row, int last_row) {
    std::string out;
    for (int r = first_row; r <= last_row; ++r) {
        for (int c = 0; c < video.columns(); ++c) {
            const auto it = legend.find(video.cell(c, r - 1).attr);
            // One char per cell keeps offset and column equal here.
            out += it == legend.end() ? '?' : it->second;
        }
        out += '\n';
    }
    return out;
}

std::string row_text(const pc::VideoAdapter& video, int row) {
    std::string out;
    for (int c = 0; c < video.columns(); ++c) {
        host::append_utf8(out, host::cp437_to_unicode(video.cell(c, row - 1).ch));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Skips row - 1 newlines to find the row's start; a grid with too few rows gives "". A last row
// without a newline still works, as substr stops at the end.
std::string row_text_of(const std::string& grid, int row) {
    std::size_t from = 0;
    for (int r = 1; r < row && from != std::string::npos; ++r) {
        from = grid.find('\n', from);
        if (from != std::string::npos) ++from;
    }
    if (from == std::string::npos) return "";
    std::string out = grid.substr(from, grid.find('\n', from) - from);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace nb::test
