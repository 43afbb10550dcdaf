// The window's own close on an X display where its window is gone already (another program
// destroyed it, or SDL's teardown asks after it once it is): the protocol errors that the close
// meets are its own and end nothing. Xlib's handler ended the process there with exit code 1,
// its report on a standard error that the sound library may have silenced: nothing said.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/window/game_window.hpp"
#include "sdl/sdl_library.hpp"
#include "x_display.hpp"

namespace nb::test {
namespace {

bool ended = false;
void note_the_end(void*, int) {
    ended = true;
}

TEST(WindowClose, ErrorsAboutAWindowAlreadyGoneEndNothing) {
    const XDisplay x(800, 600);
    ASSERT_TRUE(x.started()) << x.error();
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::optional<std::string> driver =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", x.name().c_str(), 1);
    std::string error;
    const host::SdlLibrary* sdl = host::sdl_library(error);
    ASSERT_NE(sdl, nullptr) << error;
    {
        host::GameWindow window(*sdl);
        window.on_display_lost(note_the_end, nullptr);
        ASSERT_TRUE(window.open(false, error)) << error;
        const CommandResult found = x.run({"xdotool", "search", "--name", "NUMBLITZ"});
        ASSERT_TRUE(found.ok && !found.out.empty()) << found.out;
        ASSERT_TRUE(
            x.run({"xdotool", "windowclose", found.out.substr(0, found.out.find('\n'))}).ok);
        // Every request of the close on the window is an error now (its unmap, its destroy).
        window.close();
        EXPECT_FALSE(window.is_open());
    }
    EXPECT_FALSE(ended);
    if (driver) {
        setenv("SDL_VIDEODRIVER", driver->c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

}  // namespace
}  // namespace nb::test
