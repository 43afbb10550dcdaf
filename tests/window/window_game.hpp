// A game in a window on an Xvfb display of its own, as a player has it: the window found by its
// title, read off its pixels, played with real X pointer and key events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "window_screen.hpp"
#include "x_display.hpp"

namespace nb::test {

class WindowGame : public ::testing::Test {
  protected:
    // The display, started at the first use: 1920 x 1200 without a window manager unless
    // use_display() has started another.
    XDisplay& display() {
        if (!display_) use_display(1920, 1200, false);
        return *display_;
    }
    void use_display(int width, int height, bool window_manager, int top_margin = 0) {
        display_.emplace(width, height);
        if (window_manager && display_->started()) {
            ASSERT_TRUE(display_->start_window_manager(top_margin)) << display_->error();
        }
    }

    // The program with `args` (and `env` besides the display's), once its window shows the
    // board; its standard output to `standard_output` if one is given.
    void start(const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env = {},
               int standard_output = -1) {
        ASSERT_TRUE(display().started()) << display().error();
        program.emplace(display(), args, env, NUMBLITZ_BINARY, standard_output);
        const auto found = program->wait_for_window(std::chrono::seconds(30));
        ASSERT_TRUE(found) << "no window; exit " << program->wait_exit(std::chrono::seconds(0))
                           << ": " << program->err();
        window = *found;
        ASSERT_TRUE(wait_for([](const Capture& c) { return shown_target(c).has_value(); }))
            << "no target on the board";
    }

    // Captures the window (or the screen: "root") until `ready` holds for a capture, for up to
    // 30 s (a loaded machine); the capture is `last`.
    bool wait_for(const std::function<bool(const Capture&)>& ready,
                  const std::string& of = std::string()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (auto c = display().capture(of.empty() ? window : of)) {
                last = std::move(*c);
                if (ready(last)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The grid cell that shows the target number, once a turn shows; 0 if none does.
    int target_cell() {
        int found = 0;
        wait_for([&](const Capture& c) {
            const auto want = shown_target(c);
            for (int cell = 1; want && cell <= 16; ++cell) {
                if (number_in(c, cell) == want) found = cell;
            }
            return found != 0;
        });
        return found;
    }

    // A left click with the X pointer in the middle of a grid cell's second interior line.
    void click_cell(int cell) {
        const host::Rect place = host::place_picture(last.width, last.height);
        const int column = cell_left(cell) + 1;  // 0-based: the interior's second column
        const int row = cell_top(cell) + 1;      // 0-based: the interior's second line
        const int x = place.x + (column * 18 + 9) * place.width / host::PICTURE_WIDTH;
        const int y = place.y + (row * 16 + 8) * place.height / host::PICTURE_HEIGHT;
        ASSERT_TRUE(display()
                        .run({"xdotool", "mousemove", "--window", window, std::to_string(x),
                              std::to_string(y), "click", "1"})
                        .ok);
    }
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> argv{"xdotool", "windowfocus", window, "key"};
        argv.insert(argv.end(), names.begin(), names.end());
        ASSERT_TRUE(display().run(argv).ok);
    }

    // Plays to the question after a hit.
    void play_to_the_question() {
        const int cell = target_cell();
        ASSERT_NE(cell, 0) << screen_text(last, 0, 6, 40);
        click_cell(cell);
        ASSERT_TRUE(wait_for([](const Capture& s) {
            return box(s, 20).find("y/n?") != std::string::npos;
        })) << box(last, 20);
    }

    std::optional<XDisplay> display_;
    std::optional<WindowProgram> program;
    std::string window;
    Capture last;
};

}  // namespace nb::test
