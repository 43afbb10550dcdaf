/*
 * Both functions work on a copy, so the caller's characters stay as they were.
 */
#include "devices/text.hpp"

namespace nb {

Text lower_text(std::string_view s) {
    Text out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

Text short_text(std::string_view s) {
    // substr stops at the end, so shorter or empty input comes back whole.
    return Text(s.substr(0, TEXT_MAX_LENGTH));
}

}  // namespace nb
