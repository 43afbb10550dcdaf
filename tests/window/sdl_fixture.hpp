// SDL loaded as the program loads it, on its offscreen video driver: no display needed. A test
// fails, never skips, when SDL cannot be loaded or started.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sdl/sdl_library.hpp"

namespace nb::test {

class SdlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        sdl = host::sdl_library(error);
        ASSERT_NE(sdl, nullptr) << "SDL2 cannot be loaded: " << error;
    }

    // 0xRRGGBB of window pixel (x, y).
    static std::uint32_t rgb_at(const SDL_Surface* s, int x, int y) {
        const auto* row =
            static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        Uint32 pixel = 0;
        std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
        const SDL_PixelFormat& f = *s->format;
        const std::uint32_t r = (pixel & f.Rmask) >> f.Rshift;
        const std::uint32_t g = (pixel & f.Gmask) >> f.Gshift;
        const std::uint32_t b = (pixel & f.Bmask) >> f.Bshift;
        return r << 16 | g << 8 | b;
    }

    const host::SdlLibrary* sdl = nullptr;
};

}  // namespace nb::test
