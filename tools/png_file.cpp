/*
 * Checks that the pixel count fits the dimensions, then lets libpng's simplified API write the
 * file, turning a failure into the path plus libpng's message.
 */
#include "png_file.hpp"

#include <png.h>

namespace nb::tools {

std::string write_png(const std::string& path, const RgbaImage& image) {
    // Signs are tested first, since a negative size would convert to a huge std::size_t. A 3 x 2
    // image needs exactly 6 pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        return "no picture to write";
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const int written = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(),
                                                image.width * 4, nullptr);
    std::string error = written != 0 ? "" : path + ": " + png.message;
    png_image_free(&png);
    return error;
}

}  // namespace nb::tools
