// Writing pictures as a Windows icon file (.ico): one uncompressed 32-bit image a size, which
// every Windows and windres take, with no image library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nb::tools {

// A square image of size x size pixels (1 to 256), row after row, each pixel 0xRRGGBB.
struct IconImage {
    int size = 0;
    std::vector<std::uint32_t> rgb;
};

// Writes `images` to `path`; an empty string when it worked, otherwise what went wrong.
std::string write_ico(const std::string& path, const std::vector<IconImage>& images);

}  // namespace nb::tools
