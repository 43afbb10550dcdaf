// UTF-16, the text of Windows' own calls (file names, the command line, the console's
// characters), to and from the program's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace nb::host {

// Each character of `text` as UTF-16 units (whatever the width of wchar_t); bytes that are no
// UTF-8 become U+FFFD.
std::wstring utf8_to_utf16(std::string_view text);
// The characters of UTF-16 units as UTF-8; a surrogate without its partner becomes U+FFFD.
std::string utf16_to_utf8(std::wstring_view units);

}  // namespace nb::host
