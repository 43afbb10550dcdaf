#include "app/help_lines.hpp"

#include <array>

namespace nb::host {

namespace {

// Each line as the Linux program gives it and as the Windows one does: nullptr for the same
// line, "" where the Windows program has no such key or option.
struct HelpLine {
    const char* linux_line;
    const char* windows_line = nullptr;
};

// clang-format off
constexpr std::array<HelpLine, 15> HELP_LINES = {{
    {"Keys:"},
    {"  Escape               ends the game (in GNU screen: Escape, then Space)",
     "  Escape               ends the game"},
    {"  y, then Enter        at y/n?: another turn; any other answer ends the game"},
    {"Options:"},
    {"  --help               the game's help screen, then these lines"},
    {"  --version            prints the name and version"},
    {"  --sound              the sound device (the default); an error if it fails"},
    {"  --no-sound           no sound device"},
    {"  --record-sound=FILE  records the speaker to a new or regular WAV file"},
    {"  --times=FILE         appends a CSV row to FILE for each hit"},
    {"  --utf8               UTF-8 output whatever the locale says", ""},
    {"  --window             plays in a desktop window", ""},
    {"  --fullscreen         plays in a desktop window, full screen", ""},
    {"  --free-memory=BYTES  the largest free memory block the PC reports"},
    {"A value goes after = or as the next word (--times FILE); the others take none."},
}};
// clang-format on

}  // namespace

std::string help_lines_for(HelpFor program) {
    std::string text = "\n";
    for (const HelpLine& line : HELP_LINES) {
        const char* shown = program == HelpFor::windows_program && line.windows_line != nullptr
                                ? line.windows_line
                                : line.linux_line;
        if (*shown == '\0') continue;
        text += shown;
        text += '\n';
    }
    return text;
}

}  // namespace nb::host
