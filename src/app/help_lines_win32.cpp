/*
 * Builds the Windows program's key and option text from a list of its own: an empty line, then
 * each line with a line feed.
 */
#include "app/help_lines.hpp"

namespace nb::host {

std::string system_help_lines() {
    std::string text = "\n";
    // These strings are separate from HELP_LINES, so a new wording of an option has to go into
    // both places.
    for (const char* line : {
             "Keys:",
             "  Escape               ends the game",
             "  y, then Enter        at y/n?: another turn; any other answer ends the game",
             "Options:",
             "  --help               the game's help screen, then these lines",
             "  --version            prints the name and version",
             "  --sound              the sound device (the default); an error if it fails",
             "  --no-sound           no sound device",
             "  --record-sound=FILE  records the speaker to a new or regular WAV file",
             "  --times=FILE         appends a CSV row to FILE for each hit",
             "  --free-memory=BYTES  the largest free memory block the PC reports",
         }) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace nb::host
