#include "app/help_lines.hpp"

namespace nb::host {

std::string system_help_lines() {
    std::string text = "\n";
    for (const char* line : {
             "Keys:",
             "  Escape               ends the game (in GNU screen: Escape, then Space)",
             "  y, then Enter        at y/n?: another turn; any other answer ends the game",
             "Options:",
             "  --help               the game's help screen, then these lines",
             "  --version            prints the name and version",
             "  --sound              the sound device (the default); an error if it fails",
             "  --no-sound           no sound device",
             "  --record-sound=FILE  records the speaker to a new or regular WAV file",
             "  --times=FILE         appends a CSV row to FILE for each hit",
             "  --utf8               UTF-8 output whatever the locale says",
             "  --window             plays in a desktop window",
             "  --fullscreen         plays in a desktop window, full screen",
             "  --free-memory=BYTES  the largest free memory block the PC reports",
             "A value goes after = or as the next word (--times FILE); the others take none.",
         }) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace nb::host
