// UTF-8, read one character at a time: the one reading of UTF-8 for keys typed at the terminal
// and for the command line's arguments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nb::host {

struct Utf8Char {
    enum class Kind : unsigned char {
        character,  // `ch` is the character, `length` its bytes
        invalid,    // the first `length` bytes are no character and belong together
        truncated,  // the bytes end before the character does
    };
    Kind kind = Kind::invalid;
    char32_t ch = 0;
    std::size_t length = 0;
};

// How many bytes the character started by `lead` has: 1 to 4, or 0 when `lead` cannot start
// one (a continuation byte, C0, C1, F5 to FF).
std::size_t utf8_length(unsigned char lead);

// The character at the start of `bytes` (which must not be empty). Overlong forms, surrogates,
// values past U+10FFFF and the bytes C0, C1, F5 to FF are invalid; a lead byte whose
// continuation is broken is invalid together with the continuation bytes that came before the
// break, and the byte that broke it starts what follows.
Utf8Char decode_utf8(std::string_view bytes);

// Text for a message on a terminal, such as a value someone typed: control characters (C0, DEL
// and C1) and bytes that are no UTF-8 become \xNN, so nothing in it can act on the terminal.
std::string printable(std::string_view text);

// "cannot write PATH: REASON", the path shown printable: a file the player named that failed.
std::string cannot_write(const std::string& path, int error_number);

}  // namespace nb::host
