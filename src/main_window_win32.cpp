// numblitzw.exe, the program as the Start menu and Explorer start it: a Windows program with no
// console, the game in its window (as numblitz.exe --window). Its messages go to standard error
// where it has one (a start from a console with 2> or a pipe); otherwise they are shown in a
// message box at the end, so that no failure goes unseen.
#include <windows.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "text/utf16.hpp"

namespace {

// Standard error into a pipe of the program's own while it has none. Its buffer holds far more
// than the program's few lines, so a write never waits for a reader.
class MessagesKept {
  public:
    MessagesKept() {
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        if (error != nullptr && error != INVALID_HANDLE_VALUE) return;
        if (CreatePipe(&read_, &write_, nullptr, 1 << 16) == 0) return;
        SetStdHandle(STD_ERROR_HANDLE, write_);
    }
    ~MessagesKept() {
        if (read_ != nullptr) CloseHandle(read_);
        if (write_ != nullptr) CloseHandle(write_);
    }
    MessagesKept(const MessagesKept&) = delete;
    MessagesKept& operator=(const MessagesKept&) = delete;

    // What the program wrote, in a message box.
    void show() {
        if (read_ == nullptr) return;
        std::string text;
        DWORD waiting = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &waiting, nullptr) != 0 && waiting > 0) {
            std::string part(waiting, '\0');
            DWORD got = 0;
            if (ReadFile(read_, part.data(), waiting, &got, nullptr) == 0 || got == 0) break;
            text.append(part, 0, got);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.empty()) return;
        MessageBoxW(nullptr, nb::host::utf8_to_utf16(text).c_str(), L"NUMBLITZ",
                    MB_OK | MB_ICONERROR);
    }

  private:
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

}  // namespace

int main() {
    MessagesKept messages;
    std::vector<std::string> arguments = nb::app::command_line_arguments();
    arguments.insert(arguments.begin(), "--window");
    const int exit_code = nb::app::run(arguments);
    messages.show();
    return exit_code;
}
