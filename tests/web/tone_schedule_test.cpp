// The speaker's changes on the page's audio clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/web_parts/tone_schedule.hpp"

namespace {

using nb::web::ToneSchedule;

constexpr double LEAD_S = static_cast<double>(ToneSchedule::LEAD_US) / 1e6;

// The audio clock started 3 s after the session's; each change is handed on `late_us` after
// its stamp, the audio clock read then, off by `jitter_s` (it moves in blocks of samples).
struct Fixture {
    ToneSchedule schedule;
    double audio_start_s = -3.0;

    double place(std::uint64_t change_us, std::uint16_t hz, std::uint64_t late_us = 200,
                 double jitter_s = 0) {
        const std::uint64_t now = change_us + late_us;
        return schedule.place(change_us, hz,
                              static_cast<double>(now) / 1e6 + audio_start_s + jitter_s, now);
    }
};

TEST(ToneSchedule, TheFirstChangePlaysALeadAheadOfTheAudioClock) {
    Fixture f;
    const double at = f.place(10'000'000, 523, 0);
    EXPECT_NEAR(at, 10.0 - 3.0 + LEAD_S, 1e-9);
}

TEST(ToneSchedule, NotesAndGapsKeepTheirLengthsWhateverTheReadings) {
    // The buzz: 523 Hz and 261 Hz of 10 ms with 20 ms gaps, handed on with varying lateness
    // and a jumpy audio clock.
    Fixture f;
    const std::uint64_t t0 = 20'000'000;
    struct Step {
        std::uint64_t at_us;
        std::uint16_t hz;
        std::uint64_t late_us;
        double jitter_s;
    };
    const std::vector<Step> steps = {{t0, 523, 100, 0.002},
                                     {t0 + 10'000, 0, 900, -0.001},
                                     {t0 + 30'000, 261, 3000, 0.0},
                                     {t0 + 40'000, 0, 50, 0.0025},
                                     {t0 + 60'000, 523, 400, -0.002}};
    std::vector<double> placed;
    for (const Step& s : steps) placed.push_back(f.place(s.at_us, s.hz, s.late_us, s.jitter_s));
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_NEAR(placed[i] - placed[i - 1],
                    static_cast<double>(steps[i].at_us - steps[i - 1].at_us) / 1e6, 1e-9)
            << "change " << i;
    }
}

TEST(ToneSchedule, AShortSilenceKeepsTheOffset) {
    Fixture f;
    const double first = f.place(5'000'000, 440);
    f.place(5'150'000, 0);
    // 200 ms of silence (the hit tune's pause), the audio clock read 5 ms off meanwhile.
    const double next = f.place(5'350'000, 440, 200, 0.005);
    EXPECT_NEAR(next - first, 0.350, 1e-9);
}

TEST(ToneSchedule, ALongSilenceTakesTheOffsetAfresh) {
    Fixture f;
    f.place(5'000'000, 440);
    f.place(5'010'000, 0);
    // The audio clock has drifted 30 ms behind by the next note, two seconds on.
    const double next = f.place(7'010'000, 440, 0, -0.030);
    EXPECT_NEAR(next, 7.010 - 3.0 - 0.030 + LEAD_S, 1e-9);
}

TEST(ToneSchedule, AToneStillSoundingKeepsTheOffsetThroughALongNote) {
    Fixture f;
    const double first = f.place(5'000'000, 440);
    const double off = f.place(6'000'000, 0, 200, -0.010);
    EXPECT_NEAR(off - first, 1.0, 1e-9);
}

TEST(ToneSchedule, AChangeHandedOnTooLateRunsLateRatherThanBeingCut) {
    Fixture f;
    f.place(5'000'000, 440);
    // The page was held up: the release comes 300 ms after its stamp, past the lead.
    const std::uint64_t now = 5'400'000;
    const double audio_now = static_cast<double>(now) / 1e6 - 3.0;
    const double off = f.schedule.place(5'100'000, 0, audio_now, now);
    EXPECT_GE(off, audio_now);
    // What follows keeps its distance to it.
    const double next = f.schedule.place(5'120'000, 261, audio_now, now);
    EXPECT_NEAR(next - off, 0.020, 1e-9);
}

TEST(ToneSchedule, ChangesKeepTheirOrderIfAStampRunsBackwards) {
    Fixture f;
    const double first = f.place(5'000'000, 440);
    const double second = f.place(4'999'000, 0);
    EXPECT_GE(second, first);
}

}  // namespace
