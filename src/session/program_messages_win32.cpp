// On Windows no library below the program writes to standard error on its own (the sound
// device, waveOut, reports through its return values): nothing is silenced, and nothing kept.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "session/program_messages.hpp"
#include "session/stop_signals.hpp"

namespace nb::host {

namespace {

std::mutex message_mutex;

// A console shows the line's characters (UTF-16); a file or a pipe gets its UTF-8 bytes.
void write_line(const std::string& line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (GetConsoleMode(error, &mode)) {
        const int size = static_cast<int>(line.size());
        const int wide_size = MultiByteToWideChar(CP_UTF8, 0, line.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, line.data(), size, wide.data(), wide_size);
        DWORD written = 0;
        WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        DWORD written = 0;
        if (!WriteFile(error, line.data() + done, static_cast<DWORD>(line.size() - done), &written,
                       nullptr) ||
            written == 0) {
            return;  // nowhere left to say it
        }
        done += written;
    }
}

}  // namespace

void program_message(std::string_view text) {
    std::string line = "numblitz: ";
    line += text;
    line += '\n';
    std::fflush(stderr);
    const std::lock_guard lock(message_mutex);
    write_line(line);
}

LibraryOutputSilenced::LibraryOutputSilenced() : active_(false) {}

LibraryOutputSilenced::~LibraryOutputSilenced() = default;

void LibraryOutputSilenced::end_silence() {}

LibraryOutputKept::LibraryOutputKept() = default;

std::string LibraryOutputKept::end() {
    active_ = false;
    return {};
}

}  // namespace nb::host
