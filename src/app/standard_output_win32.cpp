// Standard output on Windows: the bytes as they are (the same as on Linux, line ends included),
// to a console, a file or a pipe.
#include <windows.h>

#include <cerrno>

#include "app/standard_output.hpp"

namespace nb::app {

Written write_whole(std::string_view text) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!text.empty()) {
        DWORD written = 0;
        if (out == nullptr || out == INVALID_HANDLE_VALUE ||
            !WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0) {
            errno = GetLastError() == ERROR_NO_DATA ? EPIPE : EIO;
            return Written::failed;
        }
        text.remove_prefix(written);
    }
    return Written::whole;
}

}  // namespace nb::app
