// The program's entry point on Windows (see app/app.hpp): the command line as the system keeps
// it, in UTF-16, so that any file name typed reaches the program as it was typed.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "text/utf16.hpp"

int main() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words != nullptr && i < count; ++i) {
        arguments.push_back(nb::host::utf16_to_utf8(words[i]));
    }
    if (words != nullptr) LocalFree(words);
    return nb::app::run(arguments);
}
