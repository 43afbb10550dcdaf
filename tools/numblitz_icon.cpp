// Draws the game's icon from the real game screen: the board, cut square as the monitor shows
// it (4:3) and scaled to 256 x 256 (or --size pixels square: the page's icons). On request also
// the whole screen, 720 x 540.
//   numblitz_icon [--icon FILE] [--size PIXELS] [--screen FILE]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_picture.hpp"
#include "picture/picture_layout.hpp"
#include "png_file.hpp"

namespace {

constexpr int ICON_SIZE = 256;
constexpr int LARGEST_ICON_SIZE = 4096;

// Returns the exit code for a wrong command line, so that callers can print and leave in one
// statement.
int usage() {
    std::fprintf(stderr, "usage: numblitz_icon [--icon FILE] [--size PIXELS] [--screen FILE]\n");
    return 2;
}

}  // namespace

// Exits with 2 for a wrong command line, 1 when drawing or writing fails and 0 otherwise.
int main(int argc, char** argv) {
    using namespace nb;
    std::string icon_path;
    std::string screen_path;
    int icon_size = ICON_SIZE;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Every option takes a value, so a last word without a follower is wrong whatever it is.
        // This also keeps each args[++i] below in range.
        if (i + 1 >= args.size()) return usage();
        if (args[i] == "--icon") {
            icon_path = args[++i];
        } else if (args[i] == "--screen") {
            screen_path = args[++i];
        } else if (args[i] == "--size") {
            char* end = nullptr;
            const long size = std::strtol(args[++i].c_str(), &end, 10);
            // Trailing characters, as in "256px", leave `end` short of the terminator. An empty
            // value reads as 0 and falls under the lower limit, and a number too large for long is
            // clamped by strtol and exceeds the upper one.
            if (*end != '\0' || size < 16 || size > LARGEST_ICON_SIZE) {
                std::fprintf(stderr, "numblitz_icon: --size takes 16 to %d pixels\n",
                             LARGEST_ICON_SIZE);
                return 2;
            }
            icon_size = static_cast<int>(size);
        } else {
            return usage();
        }
    }
    if (icon_path.empty() && screen_path.empty()) return usage();

    host::TextPicture picture(host::PixelOrder::rgba_bytes);
    if (const std::string error = tools::draw_game_screen(picture); !error.empty()) {
        std::fprintf(stderr, "numblitz_icon: %s\n", error.c_str());
        return 1;
    }
    struct Output {
        // Refers to the path variables of main, which outlive the array.
        const std::string& path;
        host::Rect from;
        int width;
        int height;
    };
    // Both images come from the one picture drawn above, so the game runs once even when both are
    // asked for.
    const Output outputs[] = {
        {icon_path, tools::board_area(), icon_size, icon_size},
        {screen_path,
         {0, 0, host::PICTURE_WIDTH, host::PICTURE_HEIGHT},
         host::NOMINAL_WIDTH,
         host::NOMINAL_HEIGHT},
    };
    for (const Output& out : outputs) {
        // An empty path means that this image was not requested.
        if (out.path.empty()) continue;
        const std::vector<std::uint32_t> pixels =
            tools::scaled(picture.frame(), out.from, out.width, out.height);
        if (const std::string error = tools::write_png(out.path, {out.width, out.height, pixels});
            !error.empty()) {
            std::fprintf(stderr, "numblitz_icon: %s\n", error.c_str());
            // Ends at the first failure: if the icon can't be written, the screen is not
            // attempted.
            return 1;
        }
    }
    return 0;
}
