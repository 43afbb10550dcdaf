// What drawing the text screen as pixels costs: the whole picture, a screen that did not
// change, one changed cell, and a blink phase change on a screen full of blinking characters.
#include <benchmark/benchmark.h>

#include "picture/text_picture.hpp"

namespace {

using nb::host::BlinkPhases;
using nb::host::TextPicture;

struct Screen {
    Screen() {
        video.set_mode(nb::pc::MODE_40X25_COLOUR);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 40; ++column) {
                // The character code wraps at 256, so row 6, column 16 gives 256 and stores 0. The
                // attribute runs from 0x1E to 0x36, so its top bit, the blink bit, stays clear.
                video.set_cell(column, row,
                               {static_cast<std::uint8_t>(row * 40 + column),
                                static_cast<std::uint8_t>(0x1E + row)});
            }
        }
    }
    nb::pc::VideoAdapter video;
    nb::pc::MouseDriver mouse;
    TextPicture picture;
};

void whole_picture(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // Without this, passes after the first would measure an unchanged screen. Its own cost is
        // part of the timing.
        s.picture.invalidate();
        benchmark::DoNotOptimize(s.picture.render(s.video, s.mouse, BlinkPhases{}));
    }
}
BENCHMARK(whole_picture);

void unchanged_screen(benchmark::State& state) {
    Screen s;
    (void)s.picture.render(s.video, s.mouse, BlinkPhases{});
    // The render before the loop keeps the first full drawing out of the timing.
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.picture.render(s.video, s.mouse, BlinkPhases{}));
    }
}
BENCHMARK(unchanged_screen);

void one_changed_cell(benchmark::State& state) {
    Screen s;
    (void)s.picture.render(s.video, s.mouse, BlinkPhases{});
    std::uint8_t ch = 0;
    for (auto _ : state) {
        // The increment wraps from 255 to 0, so successive passes always write different
        // characters.
        s.video.set_cell(20, 12, {++ch, 0x1E});
        benchmark::DoNotOptimize(s.picture.render(s.video, s.mouse, BlinkPhases{}));
    }
}
BENCHMARK(one_changed_cell);

void blink_phase_all_blinking(benchmark::State& state) {
    Screen s;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 40; ++column) {
            // 0x9E is 0x1E with the blink bit, 0x80, set.
            s.video.set_cell(column, row, {'A', 0x9E});
        }
    }
    bool on = true;
    for (auto _ : state) {
        // Flipping before the render gives each pass the opposite phase to the one before: false
        // first, then true.
        on = !on;
        benchmark::DoNotOptimize(s.picture.render(s.video, s.mouse, BlinkPhases{on, true}));
    }
}
BENCHMARK(blink_phase_all_blinking);

}  // namespace

BENCHMARK_MAIN();
