// The sound device path through SDL itself, on its disk driver: the samples the device took,
// written to a file, must hold the same notes as the recording.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "devices/console.hpp"
#include "hosts/script/script_host.hpp"
#include "sound/notes.hpp"
#include "sound_measure.hpp"
#if NUMBLITZ_HAVE_SDL_AUDIO
#include "hosts/audio/sdl_speaker.hpp"
#include "session/real_clock.hpp"
#endif

namespace nb {
namespace {

// The hit tune, a key check and half a second of the program's own work, then the miss buzz, on
// the script host's clock from 0.
[[maybe_unused]] std::vector<pc::SpeakerChange> tunes_timeline(std::uint64_t& end_us) {
    host::ScriptHost h;
    bind_machine(h.pc());
    h.poll_step_us = 0;
    hit_jingle();
    (void)key_pressed();  // the program looks at its input in silence
    h.advance_ms(500);
    miss_buzz();
    end_us = h.now_us();
    return h.speaker_changes();
}

// Built only beside SDL2's sound device; the test command requires SDL2 (NUMBLITZ_REQUIRE_SDL2).
#if NUMBLITZ_HAVE_SDL_AUDIO
TEST(SoundDevice, TheDiskDriverPlaysTheSameNotes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("numblitz-" + std::to_string(::getpid()) + "-device.raw"))
                                 .string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::string error;
    auto speaker = host::SdlSpeaker::open(error);
    ASSERT_TRUE(speaker) << "SDL's disk driver does not start: " << error;
    const std::uint32_t rate = speaker->sample_rate();

    // Each change reaches the device when the program makes it, as the terminal host hands
    // them on, stamped on the monotonic clock.
    std::uint64_t end_us = 0;
    const auto timeline = tunes_timeline(end_us);
    const std::uint64_t base = host::monotonic_us() + 20'000;
    for (const pc::SpeakerChange& change : timeline) {
        const std::uint64_t at = base + change.time_us;
        while (host::monotonic_us() < at) {
            std::this_thread::sleep_for(std::chrono::microseconds(at - host::monotonic_us()));
        }
        const pc::SpeakerChange now_change{at, change.hz};
        speaker->changes({&now_change, 1}, host::monotonic_us());
    }
    speaker->finish(base + end_us);
    speaker.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");

    const auto samples = test::read_raw(path);
    std::remove(path.c_str());
    const auto bursts = test::find_bursts(samples, rate);
    ASSERT_EQ(bursts.size(), test::HIT_TUNE.size() + test::MISS_BUZZ.size());
    {
        SCOPED_TRACE("hit tune");
        test::expect_notes(bursts, 0, test::HIT_TUNE, rate);
    }
    {
        SCOPED_TRACE("miss buzz");
        test::expect_notes(bursts, test::HIT_TUNE.size(), test::MISS_BUZZ, rate);
    }
    const test::Burst& last_of_tune = bursts[test::HIT_TUNE.size() - 1];
    EXPECT_NEAR(static_cast<double>(bursts[test::HIT_TUNE.size()].start - last_of_tune.start -
                                    last_of_tune.length) *
                    1000.0 / rate,
                20 + 500, 1.0);
}

// Whatever buffer a driver settles on, the speaker fills only the one SDL hands it: SDL 2.26's
// dummy driver (SDL_AUDIODRIVER=dummy, a machine with no sound at all) once had it write past
// its end, and the process aborted as the device closed.
TEST(SoundDevice, EveryDriverPlaysANoteAndClosesCleanly) {
    const std::string path = test::temp_path("drivers.raw");
    for (const char* driver : {"dummy", "disk"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        std::string error;
        auto speaker = host::SdlSpeaker::open(error);
        ASSERT_TRUE(speaker) << "SDL's " << driver << " driver does not start: " << error;
        const std::uint64_t start = host::monotonic_us();
        const pc::SpeakerChange on{start, 440};
        speaker->changes({&on, 1}, start);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const pc::SpeakerChange off{host::monotonic_us(), 0};
        speaker->changes({&off, 1}, off.time_us);
        speaker->finish(host::monotonic_us());
        speaker.reset();
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path.c_str());
}

TEST(SoundDevice, TheBellSoundsBesideTheSpeakerAsThePcGaveIt) {
    // A bell right as a note ends follows that note, which is still on its way to the device;
    // a second bell 200 ms into one makes it last its whole length from there; the program
    // ending while it sounds, the device plays it to its end.
    const std::string path = test::temp_path("bell.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::string error;
    auto speaker = host::SdlSpeaker::open(error);
    ASSERT_TRUE(speaker) << "SDL's disk driver does not start: " << error;
    const std::uint32_t rate = speaker->sample_rate();
    const auto sleep_until = [](std::uint64_t us) {
        while (host::monotonic_us() < us) {
            std::this_thread::sleep_for(std::chrono::microseconds(us - host::monotonic_us()));
        }
    };
    const std::uint64_t start = host::monotonic_us();
    const pc::SpeakerChange on{start, 440};
    speaker->changes({&on, 1}, start);
    sleep_until(start + 100'000);
    const pc::SpeakerChange off{start + 100'000, 0};
    speaker->changes({&off, 1}, host::monotonic_us());
    speaker->bell(start + 100'000);
    sleep_until(start + 1'000'000);
    const std::uint64_t second_bell_us = host::monotonic_us();
    speaker->bell(second_bell_us);
    sleep_until(start + 1'200'000);
    const std::uint64_t third_bell_us = host::monotonic_us();
    speaker->bell(third_bell_us);
    speaker->finish(host::monotonic_us());
    speaker.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");

    const auto bursts = test::find_bursts(test::read_raw(path), rate);
    std::remove(path.c_str());
    ASSERT_EQ(bursts.size(), 2U) << "overlapping waves cancel into gaps";
    const double bell_ms = static_cast<double>(host::SdlSpeaker::BELL_US) / 1000;
    const auto ms = [rate](std::size_t samples) {
        return static_cast<double>(samples) * 1000 / rate;
    };
    // The note and the bell at once after it: one stretch of sound.
    EXPECT_NEAR(ms(bursts[0].length), 100 + bell_ms, 1.0);
    EXPECT_NEAR(bursts[1].hz, 896, 9);
    // The bells after it are placed where the device is when each comes (nothing sounds then):
    // the last one from the time between the two, as this thread woke for them, within a few
    // device buffers.
    const double between_ms = static_cast<double>(third_bell_us - second_bell_us) / 1000;
    EXPECT_NEAR(ms(bursts[1].length), between_ms + bell_ms, 15.0) << between_ms;
}
#endif

}  // namespace
}  // namespace nb
