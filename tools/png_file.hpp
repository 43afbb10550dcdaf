// Writing a picture as a PNG file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nb::tools {

// An image of width x height pixels, row after row, each pixel the bytes R, G, B, A.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint32_t> pixels;
};

// Writes `image` to `path`; an empty string when it worked, otherwise what went wrong.
std::string write_png(const std::string& path, const RgbaImage& image);

}  // namespace nb::tools
