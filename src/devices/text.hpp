// The system's text type: up to 255 characters of code page 437, one byte each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nb {

using Text = std::string;

inline constexpr std::size_t TEXT_MAX_LENGTH = 255;

// A copy in which "A" to "Z" (65-90) become "a" to "z"; every other code, those above 127
// included, stays as it is.
Text lower_text(std::string_view s);

// The first 255 characters, as a longer string is cut when it is stored in a text.
Text short_text(std::string_view s);

}  // namespace nb
