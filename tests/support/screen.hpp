// Screens as text grids, so a failing comparison shows where.
#pragma once

#include <map>
#include <string>

#include "pc/video.hpp"

namespace nb::test {

// Rows first_row..last_row (1-based, inclusive) of the screen, each character as its glyph in
// UTF-8, one line per row, blanks kept.
std::string screen_text(const pc::VideoAdapter& video, int first_row, int last_row);
std::string screen_text(const pc::VideoAdapter& video);

// The same rows as attribute letters from the legend (attribute -> letter); an attribute the
// legend lacks shows as '?'.
std::string screen_attrs(const pc::VideoAdapter& video, const std::map<std::uint8_t, char>& legend,
                         int first_row, int last_row);

// One row's text (1-based), trailing blanks removed.
std::string row_text(const pc::VideoAdapter& video, int row);

// One row (1-based) of a text grid as screen_text gives it, trailing blanks removed.
std::string row_text_of(const std::string& grid, int row);

}  // namespace nb::test
