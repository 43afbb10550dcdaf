// The square wave and the device timeline, on their own.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/audio/device_timeline.hpp"
#include "hosts/audio/square_wave.hpp"

namespace nb::host {
namespace {

constexpr std::uint32_t RATE = 48000;

std::vector<std::int16_t> render(SquareWave& wave, std::size_t count) {
    std::vector<std::int16_t> out(count);
    wave.render(out);
    return out;
}

TEST(SquareWave, SwitchesAtExactSamplesWithWholeHalfPeriods) {
    SquareWave wave(RATE);
    wave.add(10, 1000);  // 24 samples high, 24 low
    wave.add(10 + 96, 0);
    const auto s = render(wave, 120);
    for (std::size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        const bool sounding = i >= 10 && i < 106;
        const bool high = sounding && (i - 10) % 48 < 24;
        EXPECT_EQ(s[i], !sounding ? 0 : high ? SPEAKER_LEVEL : -SPEAKER_LEVEL);
    }
}

TEST(SquareWave, ComesOutTheSameWhateverTheDeviceBuffer) {
    const auto fill = [](SquareWave& wave) {
        wave.add(5, 440);
        wave.add(500, 0);
        wave.add(700, 261);
        wave.add(1300, 523);  // straight on to another frequency
        wave.add(1900, 0);
    };
    SquareWave whole(RATE);
    fill(whole);
    const auto expected = render(whole, 2000);

    SquareWave pieces(RATE);
    fill(pieces);
    std::vector<std::int16_t> got;
    for (std::size_t step = 1; got.size() < 2000; step = step * 3 % 257 + 1) {
        const auto part = render(pieces, std::min<std::size_t>(step, 2000 - got.size()));
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
}

TEST(SquareWave, AChangeForSamplesAlreadyRenderedComesAtTheNextOne) {
    SquareWave wave(RATE);
    render(wave, 50);
    wave.add(20, 1000);
    EXPECT_EQ(wave.last_position(), 50U);
    EXPECT_EQ(render(wave, 1)[0], SPEAKER_LEVEL);
}

// A device timeline at 48000 Hz, 15 ms ahead, on a device that asks for 240 samples at a time.
class Timeline : public testing::Test {
  protected:
    static constexpr std::uint64_t LATENCY = 720;
    DeviceTimeline timeline{RATE, LATENCY, 1'000'000};
    std::uint64_t frontier = 0;
    bool quiet = true;

    // The device takes its next buffer at time_us.
    void device_takes(std::uint64_t time_us) {
        timeline.device_at(frontier, time_us);
        frontier += 240;
    }
    std::uint64_t place(std::uint64_t time_us) {
        const std::uint64_t p = timeline.place(time_us, frontier, quiet);
        quiet = false;
        return p;
    }
};

TEST_F(Timeline, AChangeMadeNowPlaysOneLatencyAheadOfTheDevice) {
    device_takes(1'000'000);
    EXPECT_EQ(place(1'002'000), 0 + LATENCY + 96);
}

TEST_F(Timeline, NotesAndGapsKeepTheirLengthsWhileTheDeviceJitters) {
    device_takes(1'000'000);
    const std::uint64_t first = place(1'000'000);
    std::uint64_t t = 1'000'000;
    for (int note = 0; note < 14; ++note) {
        device_takes(t + 3'000 + static_cast<std::uint64_t>(note % 3) * 1'700);
        EXPECT_EQ(place(t + 150'000), first + (t + 150'000 - 1'000'000) * 48 / 1000);
        t += 170'000 + (note == 6 ? 200'000 : 0);
        EXPECT_EQ(place(t), first + (t - 1'000'000) * 48 / 1000);
    }
}

TEST_F(Timeline, ALateChangeIsPlayedLateAndWhatFollowsKeepsItsLength) {
    device_takes(1'000'000);
    const std::uint64_t on = place(1'000'000);
    frontier = on + 48 * 200;  // the host fell behind: the device is already past the tone's end
    const std::uint64_t off = place(1'150'000);
    EXPECT_EQ(off, frontier);
    EXPECT_EQ(place(1'170'000), off + 20 * 48);
}

TEST_F(Timeline, AfterALongSilenceItFollowsTheDeviceAgain) {
    device_takes(1'000'000);
    place(1'000'000);
    place(1'150'000);
    quiet = true;
    // The device's clock ran 1 % slow: 2 s of the host's clock are 1.98 s of samples.
    frontier = 95'040;
    timeline.device_at(frontier, 3'000'000);
    EXPECT_EQ(place(3'000'000), frontier + LATENCY);
}

TEST_F(Timeline, AShortSilenceKeepsTheTimeline) {
    device_takes(1'000'000);
    const std::uint64_t first = place(1'000'000);
    place(1'150'000);
    quiet = true;
    timeline.device_at(48 * 200, 1'340'000);  // 10 ms behind the host's clock
    EXPECT_EQ(place(1'370'000), first + 48 * 370);
}

}  // namespace
}  // namespace nb::host
