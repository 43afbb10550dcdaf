// The window on displays of several sizes, with no window manager (a bare X session) and with
// openbox: full screen fills the display and F11 brings the window back to its size and place;
// no window size loses a row of a glyph; the bell flashes the picture and sounds on the device.
// Everything read off the screen against the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_measure.hpp"
#include "window_game.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t LIGHT_GREY = 0xAAAAAA;
constexpr std::uint32_t BLACK = 0x000000;

struct Screen {
    const char* name;
    int width;
    int height;
    bool window_manager;  // openbox
    int top_margin;       // of the work area, as a panel's
};

std::string screen_name(const ::testing::TestParamInfo<Screen>& info) {
    return info.param.name;
}
void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.name;
}

// The numbers on the 16 grid cells, -1 where none reads.
std::vector<int> grid(const Capture& c) {
    std::vector<int> numbers;
    for (int cell = 1; cell <= 16; ++cell) numbers.push_back(number_in(c, cell).value_or(-1));
    return numbers;
}

// The whole board shows: every number from 0 to 15 once on the grid, and the target.
bool whole_board(const Capture& c) {
    std::vector<int> numbers = grid(c);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 0);
    return numbers == all && shown_target(c).has_value();
}

// The picture fills exactly its place in the capture: the screen's light grey at its corners,
// black around it.
bool picture_fills(const Capture& c, const host::Rect& p) {
    const int right = p.x + p.width - 1;
    const int bottom = p.y + p.height - 1;
    for (const auto& [x, y] : {std::pair{p.x, p.y}, std::pair{right, p.y}, std::pair{p.x, bottom},
                               std::pair{right, bottom}}) {
        if (c.at(x, y) != LIGHT_GREY) return false;
    }
    const auto black_or_outside = [&c](int x, int y) {
        return c.at(x, y) == BLACK || c.at(x, y) == Capture::OUTSIDE;
    };
    return black_or_outside(p.x - 1, p.y) && black_or_outside(right + 1, bottom) &&
           black_or_outside(p.x, p.y - 1) && black_or_outside(right, bottom + 1);
}

class WindowOnScreen : public WindowGame, public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        use_display(GetParam().width, GetParam().height, GetParam().window_manager,
                    GetParam().top_margin);
    }

    // The program's window standing at `wanted`, within a few seconds.
    bool window_stands_at(const Geometry& wanted) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            seen = display().geometry(window).value_or(Geometry{});
            if (seen == wanted) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The screen shows the whole board, the picture filling its place in `inside` (the whole
    // screen, or the window's inside), with the grid's `numbers` if given.
    bool screen_shows_the_board(const Geometry& inside, const std::vector<int>& numbers = {}) {
        return wait_for(
            [&](const Capture& screen) {
                const Capture c = screen.part(inside);
                return whole_board(c) && (numbers.empty() || grid(c) == numbers) &&
                       picture_fills(c, host::place_picture(c.width, c.height));
            },
            "root");
    }

    // The desktop's work area: what the window manager names, or the whole screen.
    Geometry work_area() {
        const CommandResult r = display().run({"xprop", "-root", "_NET_WORKAREA"});
        Geometry g{0, 0, GetParam().width, GetParam().height};
        const auto at = r.out.find(" = ");
        if (r.ok && at != std::string::npos) {
            std::sscanf(r.out.c_str() + at, " = %d, %d, %d, %d", &g.x, &g.y, &g.width, &g.height);
        }
        return g;
    }

    // The window manager's frame around the window (none without one).
    struct Frame {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    Frame frame() {
        const CommandResult r = display().run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
        Frame f;
        const auto at = r.out.find(" = ");
        if (r.ok && at != std::string::npos) {
            std::sscanf(r.out.c_str() + at, " = %d, %d, %d, %d", &f.left, &f.right, &f.top,
                        &f.bottom);
        }
        return f;
    }

    Geometry seen;
};

TEST_P(WindowOnScreen, FullScreenFillsTheDisplayAndF11BringsTheWindowBack) {
    const Screen& s = GetParam();
    const Geometry whole_screen{0, 0, s.width, s.height};
    start({"--window"});
    if (HasFatalFailure()) return;
    // The default window: the largest picture that fits the work area, with the frame if any.
    const auto windowed = display().geometry(window);
    ASSERT_TRUE(windowed);
    const Frame f = frame();
    const Geometry area = work_area();
    EXPECT_EQ(area.y, s.top_margin);
    const host::Rect largest =
        host::place_picture(area.width - f.left - f.right, area.height - f.top - f.bottom);
    EXPECT_EQ(windowed->width, largest.width);
    EXPECT_EQ(windowed->height, largest.height);
    EXPECT_GE(windowed->x - f.left, area.x);
    EXPECT_GE(windowed->y - f.top, area.y);
    EXPECT_LE(windowed->x + windowed->width + f.right, area.x + area.width);
    EXPECT_LE(windowed->y + windowed->height + f.bottom, area.y + area.height);
    EXPECT_EQ(f.top != 0, s.window_manager);
    ASSERT_TRUE(screen_shows_the_board(*windowed)) << screen_text(last, 0, 6, 40);
    const std::vector<int> numbers = grid(last.part(*windowed));

    keys({"F11"});
    EXPECT_TRUE(window_stands_at(whole_screen))
        << seen.x << "," << seen.y << " " << seen.width << " x " << seen.height;
    EXPECT_TRUE(screen_shows_the_board(whole_screen, numbers));
    keys({"F11"});
    EXPECT_TRUE(window_stands_at(*windowed))
        << seen.x << "," << seen.y << " " << seen.width << " x " << seen.height;
    EXPECT_TRUE(screen_shows_the_board(*windowed, numbers));
    program.reset();

    // Full screen from the start, and Alt+Enter back to the default window.
    start({"--fullscreen"});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(window_stands_at(whole_screen))
        << seen.x << "," << seen.y << " " << seen.width << " x " << seen.height;
    EXPECT_TRUE(screen_shows_the_board(whole_screen));
    keys({"alt+Return"});
    EXPECT_TRUE(window_stands_at(*windowed))
        << seen.x << "," << seen.y << " " << seen.width << " x " << seen.height;
    EXPECT_TRUE(screen_shows_the_board(*windowed));
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowOnScreen,
                         ::testing::Values(Screen{"1024x768", 1024, 768, false, 0},
                                           Screen{"1920x1200", 1920, 1200, false, 0},
                                           Screen{"1366x768", 1366, 768, false, 0},
                                           Screen{"1920x1080", 1920, 1080, false, 0},
                                           Screen{"1024x768_openbox", 1024, 768, true, 0},
                                           Screen{"1920x1200_openbox", 1920, 1200, true, 0},
                                           Screen{"1366x768_openbox_panel", 1366, 768, true, 28}),
                         screen_name);

using WindowShrunk = WindowOnScreen;

TEST_P(WindowShrunk, NoWindowSizeLosesARowOfAGlyph) {
    // A window manager refuses a size below 720 x 540; without one the X server makes the window
    // as small as asked, and the picture keeps its least size, its edges cut off.
    start({"--window"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_for(whole_board));
    const std::vector<int> numbers = grid(last);
    ASSERT_TRUE(display().run({"xdotool", "windowsize", window, "360", "270"}).ok);
    if (GetParam().window_manager) {
        std::this_thread::sleep_for(500ms);
        const auto g = display().geometry(window);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->width, 720);
        EXPECT_EQ(g->height, 540);
        EXPECT_TRUE(wait_for([&](const Capture& c) { return grid(c) == numbers; }));
        return;
    }
    ASSERT_TRUE(wait_for([](const Capture& c) { return c.width == 360 && c.height == 270; }));
    // Every number whose cells show whole reads as before; the middle of the grid shows.
    int read = 0;
    EXPECT_TRUE(wait_for([&](const Capture& c) {
        read = 0;
        for (int cell = 1; cell <= 16; ++cell) {
            const auto n = number_in(c, cell);
            if (!n) continue;
            if (*n != numbers[static_cast<std::size_t>(cell - 1)]) return false;
            ++read;
        }
        return read >= 4;
    })) << read
        << " numbers read: " << screen_text(last, 0, 11, 40);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowShrunk,
                         ::testing::Values(Screen{"1024x768", 1024, 768, false, 0},
                                           Screen{"1024x768_openbox", 1024, 768, true, 0}),
                         screen_name);

// The program's resident memory, from /proc: kB.
long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A window far larger than any picture needs (20000 x 20000, which a bare X session allows):
// the picture stops at 8 times its nominal size, in the middle, and the rest is the window's
// background, painted black by the X server; the program's memory stays what a picture needs
// (it held a 1.6 GB surface). The game plays on.
TEST_F(WindowGame, AHugeWindowCostsNoMoreThanItsPicture) {
    use_display(1920, 1200, false);
    start({"--window", "--no-sound"});
    if (HasFatalFailure()) return;
    const host::Rect before = host::place_picture(last.width, last.height);
    ASSERT_TRUE(display().run({"xdotool", "windowmove", window, "0", "0"}).ok);
    ASSERT_TRUE(display().run({"xdotool", "windowsize", window, "20000", "20000"}).ok);
    // What shows of it on the screen (its upper left 1920 x 1200) is black, where the picture
    // stood before too; the picture is far beyond, at (7120, 7840).
    ASSERT_TRUE(wait_for(
        [&](const Capture& c) {
            for (int y = 0; y < c.height; y += 7) {
                for (int x = 0; x < c.width; x += 7) {
                    if (c.at(x, y) != BLACK) return false;
                }
            }
            return c.at(before.x + before.width / 2, before.y + before.height / 2) == BLACK;
        },
        "root"))
        << "not all black";
    std::this_thread::sleep_for(500ms);  // turns of the time box drawn in the large window
    const long kb = resident_kb(program->pid());
    EXPECT_GT(kb, 0);
    // The 5760 x 4320 picture's pixels are 97 MB; the whole window's would be 1.6 GB.
    EXPECT_LT(kb, 600 * 1024) << kb << " kB resident";
    keys({"Escape"});
    EXPECT_EQ(program->wait_exit(), 0) << program->err();
}

// The sanitizers' options the tests run with, and `more`: a sanitized program with a library
// preloaded before its runtime starts only when told not to mind the order.
std::string asan_options_with(const std::string& more) {
    const char* given = std::getenv("ASAN_OPTIONS");
    return given != nullptr && *given != '\0' ? std::string(given) + ":" + more : more;
}

TEST_F(WindowGame, TheRefusedKeyAtTheQuestionFlashesAndBeeps) {
    use_display(800, 600, false);
    const std::string recording = temp_path("bell.wav");
    // The program's clock runs at a fifth of real time (libfaketime, the clock of the runs at
    // fixed moments): the flash's 150 ms last 750 ms of real time, which a capture on a slow,
    // loaded machine still sees.
    start({"--window", "--record-sound=" + recording},
          {{"LD_PRELOAD", NUMBLITZ_LIBFAKETIME},
           {"FAKETIME", "+0 x0.2"},
           {"FAKETIME_DONT_FAKE_MONOTONIC", "0"},
           {"ASAN_OPTIONS", asan_options_with("verify_asan_link_order=0")}});
    if (HasFatalFailure()) return;
    play_to_the_question();
    if (HasFatalFailure()) return;
    // The screen's light grey under the title and the target box's black interior.
    const host::Rect p = host::place_picture(last.width, last.height);
    const auto at_cell = [&p](const Capture& c, int column, int row) {
        return c.at(p.x + (column * 18 + 2) * p.width / host::PICTURE_WIDTH,
                    p.y + (row * 16 + 2) * p.height / host::PICTURE_HEIGHT);
    };
    ASSERT_EQ(at_cell(last, 5, 3), LIGHT_GREY);
    ASSERT_EQ(at_cell(last, 31, 6), BLACK);
    // An extended key is refused: the bell. The flash lasts 150 ms, from the inverted picture
    // back to itself: each colour on its way to its complement.
    keys({"F1"});
    bool flashed = false;
    for (const auto end = std::chrono::steady_clock::now() + 5s;
         !flashed && std::chrono::steady_clock::now() < end;) {
        if (const auto c = program->capture(window)) {
            const std::uint32_t grey = at_cell(*c, 5, 3);
            const std::uint32_t black = at_cell(*c, 31, 6);
            flashed = (grey & 0xFF) < 0xAA && (black & 0xFF) > 0;
        }
    }
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(wait_for([&](const Capture& c) {
        return at_cell(c, 5, 3) == LIGHT_GREY && at_cell(c, 31, 6) == BLACK;
    })) << "back to the picture";
    keys({"n", "Return"});
    ASSERT_EQ(program->wait_exit(), 0) << program->err();

    // The PC's bell on the sound device after the hit tune; not in the recording, which holds
    // the program's speaker only.
    const std::vector<Burst> device = find_bursts(read_raw(program->sound_path()), 48000);
    ASSERT_FALSE(device.empty());
    EXPECT_NEAR(device.back().hz, 896, 9);
    EXPECT_NEAR(static_cast<double>(device.back().length) * 1000.0 / 48000, 484.4, 1.0);
    std::string error;
    const Recording r = read_wav(recording, error);
    ASSERT_EQ(error, "");
    const std::vector<Burst> recorded = find_bursts(r.samples, r.sample_rate);
    EXPECT_EQ(recorded.size(), HIT_TUNE.size());
    for (const Burst& b : recorded) EXPECT_LT(b.hz, 600);
    std::remove(recording.c_str());
}

}  // namespace
}  // namespace nb::test
