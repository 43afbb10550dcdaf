/*
 * Lets the shell library split the UTF-16 command line and converts each word after the first to
 * UTF-8.
 */
#include "app/command_line.hpp"

#include <windows.h>

#include <shellapi.h>

#include "text/utf16.hpp"

namespace nb::app {

std::vector<std::string> command_line_arguments() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // A failed split gives null, and so no arguments.
    for (int i = 1; words != nullptr && i < count; ++i) {
        arguments.push_back(host::utf16_to_utf8(words[i]));
    }
    if (words != nullptr) LocalFree(words);
    return arguments;
}

}  // namespace nb::app
