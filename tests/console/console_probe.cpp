// The console end-to-end tests' eyes inside the console (a Windows program, run in the console
// the game plays in): what the console's active screen buffer shows and its input modes,
// written to a file the test reads.
//   console_probe watch DIR      rewrites DIR\board.txt every 20 ms until DIR\stop exists
//   console_probe final FILE N   writes FILE once, with N (the game's exit code) in it
// The file: "size COLUMNS ROWS", "input-mode HEX", "exit N" (final only), then each row of the
// window as its characters (UTF-8), a tab and each cell's attribute in two hex digits.
#include <windows.h>

#include <cstdio>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "watch") {
        const std::wstring folder = nb::host::utf8_to_utf16(argv[2]);
        for (int i = 0; i < 120 * 50; ++i) {
            if (GetFileAttributesW((folder + L"\\stop").c_str()) != INVALID_FILE_ATTRIBUTES) break;
            write_file(folder + L"\\board.txt", dump(nullptr));
            Sleep(20);
        }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "final") {
        write_file(nb::host::utf8_to_utf16(argv[2]), dump(argv[3]));
        return 0;
    }
    std::fprintf(stderr, "usage: console_probe watch DIR | final FILE EXIT_CODE\n");
    return 2;
}
