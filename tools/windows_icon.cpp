// Draws the Windows icon from the real game screen, as numblitz_icon draws the PNG one: the
// board, cut square, at each size Windows asks for (the title bar, the taskbar, Explorer).
//   numblitz_windows_icon FILE.ico
#include <cstdio>
#include <string>
#include <vector>

#include "game_picture.hpp"
#include "ico_file.hpp"

int main(int argc, char** argv) {
    using namespace nb;
    if (argc != 2) {
        std::fprintf(stderr, "usage: numblitz_windows_icon FILE.ico\n");
        return 2;
    }
    host::TextPicture picture(host::PixelOrder::argb_word);
    if (const std::string error = tools::draw_game_screen(picture); !error.empty()) {
        std::fprintf(stderr, "numblitz_windows_icon: %s\n", error.c_str());
        return 1;
    }
    std::vector<tools::IconImage> images;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        tools::IconImage image{size,
                               tools::scaled(picture.frame(), tools::board_area(), size, size)};
        for (std::uint32_t& pixel : image.rgb)
            pixel = host::rgb_of(pixel, host::PixelOrder::argb_word);
        images.push_back(std::move(image));
    }
    if (const std::string error = tools::write_ico(argv[1], images); !error.empty()) {
        std::fprintf(stderr, "numblitz_windows_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
