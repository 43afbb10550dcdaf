// The command line a page's address gives: ?args=/x+/h (or %20 for the blanks) is the program
// started with the arguments "/x" and "/h". The address comes from anyone who can make a link,
// so it is taken as text and nothing else.
#pragma once

#include <string_view>
#include <vector>

#include "run/lifecycle.hpp"

namespace nb::web {

// The arguments of the first args=... in `search` (the address's query, with or without its
// "?"): its value split at '+', each piece's %XX escapes decoded (a '%' without two hex digits
// stays as it is), the result split at blanks, empty arguments dropped, each UTF-8 converted to
// code page 437 as the command line's arguments are (see cp437.hpp: what the code page lacks,
// and bytes that are no UTF-8, become its stand-in).
std::vector<Text> arguments_from_query(std::string_view search);

}  // namespace nb::web
