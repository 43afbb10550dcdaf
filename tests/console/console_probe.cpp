// The console end-to-end tests' eyes inside the console (a Windows program, run in the console
// the game plays in): what the console's active screen buffer shows and its input modes,
// written to files the test reads.
//   console_probe run DIR PROGRAM ARGUMENT...
// writes DIR\before.txt, runs the program in this console while it rewrites DIR\board.txt every
// 20 ms, then writes DIR\after.txt with the program's exit code. It outlives a Ctrl+C that
// stops the program. Each file: "size COLUMNS ROWS", "input-mode HEX", "exit N" (after.txt
// only), then each row of the window as its characters (UTF-8), a tab and each cell's attribute
// in two hex digits.
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "text/utf16.hpp"

namespace {

std::string dump(const char* exit_code) {
    const HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE in =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::string text;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return text;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    char line[64];
    std::snprintf(line, sizeof line, "size %d %d\ninput-mode %lx\n", columns, rows, mode);
    text += line;
    if (exit_code != nullptr) text += std::string("exit ") + exit_code + "\n";
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns * rows));
    SMALL_RECT region = info.srWindow;
    ReadConsoleOutputW(out, cells.data(),
                       COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                       &region);
    for (int row = 0; row < rows; ++row) {
        std::wstring chars;
        std::string attrs;
        for (int column = 0; column < columns; ++column) {
            const CHAR_INFO& c = cells[static_cast<std::size_t>(row * columns + column)];
            chars += c.Char.UnicodeChar == 0 ? L' ' : c.Char.UnicodeChar;
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", c.Attributes & 0xFF);
            attrs += hex;
        }
        text += nb::host::utf16_to_utf8(chars) + "\t" + attrs + "\n";
    }
    CloseHandle(out);
    CloseHandle(in);
    return text;
}

// Written whole and then put in place: the test never reads half a file.
void write_file(const std::wstring& path, const std::string& text) {
    const std::wstring part = path + L".part";
    FILE* f = _wfopen(part.c_str(), L"wb");
    if (f == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

BOOL WINAPI outlive_the_break(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr || count < 4 || std::wstring(words[1]) != L"run") {
        std::fprintf(stderr, "usage: console_probe run DIR PROGRAM ARGUMENT...\n");
        return 2;
    }
    SetConsoleCtrlHandler(outlive_the_break, TRUE);
    const std::wstring folder = words[2];
    std::wstring command;
    for (int i = 3; i < count; ++i) command += L"\"" + std::wstring(words[i]) + L"\" ";
    write_file(folder + L"\\before.txt", dump(nullptr));

    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    DWORD exit_code = 1000;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                       &process)) {
        // The watch begins once the program has started: begun before, under wine, it now and
        // then wrote no look at all.
        std::atomic<bool> ended{false};
        std::thread watch([&] {
            while (!ended) {
                write_file(folder + L"\\board.txt", dump(nullptr));
                Sleep(20);
            }
        });
        WaitForSingleObject(process.hProcess, INFINITE);
        ended = true;
        watch.join();
        GetExitCodeProcess(process.hProcess, &exit_code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    write_file(folder + L"\\after.txt", dump(std::to_string(exit_code).c_str()));
    return 0;
}
