#include "ico_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nb::tools {

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// An image as the file holds it: a BITMAPINFOHEADER of twice its height (the colours, then
// the transparency mask), the colours as B, G, R, A from the bottom row up, then the mask, one
// bit a pixel, rows padded to 4 bytes, all 0: every pixel opaque.
std::vector<std::uint8_t> image_data(const IconImage& image) {
    const auto size = static_cast<std::uint32_t>(image.size);
    const std::uint32_t mask_row_bytes = (size + 31) / 32 * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40);        // biSize
    put32(out, size);      // biWidth
    put32(out, 2 * size);  // biHeight: the colours and the mask
    put16(out, 1);         // biPlanes
    put16(out, 32);        // biBitCount
    put32(out, 0);         // biCompression: BI_RGB
    put32(out, size * size * 4 + mask_row_bytes * size);
    for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, colours used and important
    for (int y = image.size - 1; y >= 0; --y) {
        for (int x = 0; x < image.size; ++x) {
            const std::uint32_t rgb = image.rgb[static_cast<std::size_t>(y * image.size + x)];
            out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8 & 0xFF));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16 & 0xFF));
            out.push_back(0xFF);
        }
    }
    out.insert(out.end(), static_cast<std::size_t>(mask_row_bytes * size), 0);
    return out;
}

}  // namespace

std::string write_ico(const std::string& path, const std::vector<IconImage>& images) {
    std::vector<std::uint8_t> file;
    put16(file, 0);  // reserved
    put16(file, 1);  // an icon
    put16(file, static_cast<unsigned>(images.size()));
    std::vector<std::vector<std::uint8_t>> data;
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const IconImage& image : images) {
        if (image.size < 1 || image.size > 256 ||
            image.rgb.size() != static_cast<std::size_t>(image.size * image.size)) {
            return "an icon image of " + std::to_string(image.size) + " pixels cannot be written";
        }
        data.push_back(image_data(image));
        // 256 is written as 0.
        file.push_back(static_cast<std::uint8_t>(image.size & 0xFF));
        file.push_back(static_cast<std::uint8_t>(image.size & 0xFF));
        file.push_back(0);  // no palette
        file.push_back(0);
        put16(file, 1);   // planes
        put16(file, 32);  // bits a pixel
        put32(file, static_cast<std::uint32_t>(data.back().size()));
        put32(file, offset);
        offset += static_cast<std::uint32_t>(data.back().size());
    }
    for (const std::vector<std::uint8_t>& d : data) file.insert(file.end(), d.begin(), d.end());

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) return "cannot write " + path;
    return {};
}

}  // namespace nb::tools
