// Recordings of the speaker on the script host, measured: what the player hears, note by note.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

#include "devices/console.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "hosts/script/script_host.hpp"
#include "sound/notes.hpp"
#include "sound_measure.hpp"

namespace nb {
namespace {

using test::temp_path;

// A program run on the script host whose speaker goes to a recording, handed on at every sync
// as a real host does.
class RecordedRun : public testing::Test {
  protected:
    // The hook is set only after the ASSERT has passed, so `hand_on()` never runs on a null
    // output: a failed open leaves SetUp early.
    void SetUp() override {
        bind_machine(host.pc());
        std::string error;
        output = host::open_speaker_output(false, path, error);
        ASSERT_TRUE(output) << error;
        host.on_sync = [this](host::ScriptHost&, pc::SyncReason) { hand_on(); };
    }
    void TearDown() override { std::remove(path.c_str()); }

    void hand_on() {
        // `handed` counts the changes already passed on, so each call sends only the newer ones.
        // With none new the span is empty, but the output still gets the current time.
        const auto& all = host.speaker_changes();
        output->changes(std::span(all).subspan(handed), host.now_us());
        handed = all.size();
    }

    // Call it once, as the last step of a run: it leaves `output` null, and a later sync would go
    // through that null pointer. The first `hand_on()` picks up changes made since the last sync,
    // and the output is destroyed before the file is read back.
    test::Recording finish() {
        hand_on();
        output->finish(host.now_us());
        output.reset();
        std::string error;
        test::Recording r = test::read_wav(path, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(r.sample_rate, 48000U);
        return r;
    }

    // 48 samples per millisecond hold only for the 48000 Hz that `finish()` checks; 60 ms give
    // 2880 samples.
    static std::size_t samples_in_ms(double ms) { return static_cast<std::size_t>(ms * 48); }

    std::string path = temp_path("recording.wav");
    host::ScriptHost host;
    std::unique_ptr<host::SpeakerOutput> output;
    std::size_t handed = 0;
};

struct TuneCase {
    const char* name;
    std::function<void()> play;
    const std::vector<test::Note>* notes;
    // Counts the gap after the last note too: the miss buzz is twice 10 ms of tone and 20 ms of
    // gap, 60 in all.
    double total_ms;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the object's bytes.
void PrintTo(const TuneCase& tune, std::ostream* os) {
    *os << tune.name;
}

class Tunes : public RecordedRun, public testing::WithParamInterface<TuneCase> {};

TEST_P(Tunes, SoundNoteByNoteWithTheirGaps) {
    GetParam().play();
    const test::Recording r = finish();
    const auto bursts = test::find_bursts(r.samples, r.sample_rate);
    ASSERT_EQ(bursts.size(), GetParam().notes->size());
    EXPECT_EQ(bursts.front().start, 0U);
    test::expect_notes(bursts, 0, *GetParam().notes, r.sample_rate, r.samples.size());
    EXPECT_EQ(r.samples.size(), samples_in_ms(GetParam().total_ms));
}

INSTANTIATE_TEST_SUITE_P(Recording, Tunes,
                         testing::Values(TuneCase{"hit_tune", hit_jingle, &test::HIT_TUNE, 2580},
                                         TuneCase{"miss_buzz", miss_buzz, &test::MISS_BUZZ, 60}),
                         [](const testing::TestParamInfo<TuneCase>& tune) {
                             // Becomes part of the test's name, so it may hold only letters,
                             // digits and underscores.
                             return tune.param.name;
                         });

TEST_F(RecordedRun, KeepsTheSilenceBetweenTunesAndFromTheFirstHandOver) {
    // Starts the recording at time 0; the 250 ms before the first buzz then count as silence,
    // 12000 samples.
    hand_on();  // the host's first sync, before any sound
    // The key check must take no time on the host's clock, as the sums below leave no room for it.
    host.poll_step_us = 0;
    host.advance_ms(250);
    miss_buzz();
    (void)key_pressed();   // the program looks at its input in silence
    host.advance_ms(500);  // and is busy elsewhere
    miss_buzz();
    const test::Recording r = finish();
    const auto bursts = test::find_bursts(r.samples, r.sample_rate);
    ASSERT_EQ(bursts.size(), 4U);
    EXPECT_EQ(bursts[0].start, samples_in_ms(250));
    // From the first buzz's second note to the next buzz: 10 ms of tone, its 20 ms gap, 500 ms of
    // other work.
    EXPECT_EQ(bursts[2].start - bursts[1].start, samples_in_ms(10 + 20 + 500));
    test::expect_notes(bursts, 2, test::MISS_BUZZ, r.sample_rate, r.samples.size());
    EXPECT_EQ(r.samples.size(), samples_in_ms(250 + 60 + 500 + 60));
}

// No change ever turns this tone off; the end time given in `finish()` closes it, at 4800 samples.
TEST_F(RecordedRun, AToneStillSoundingEndsWithTheRun) {
    tone_on(440);
    wait_ms(100);
    const test::Recording r = finish();
    const auto bursts = test::find_bursts(r.samples, r.sample_rate);
    ASSERT_EQ(bursts.size(), 1U);
    EXPECT_EQ(bursts[0].length, samples_in_ms(100));
    EXPECT_NEAR(bursts[0].hz, 440, 4.4);
    EXPECT_EQ(r.samples.size(), samples_in_ms(100));
}

TEST(SpeakerOutput, ARecordingThatCannotBeWrittenIsAnError) {
    std::string error;
    const std::string path = "/nonexistent-numblitz-dir/sound.wav";
    EXPECT_EQ(host::open_speaker_output(false, path, error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(SpeakerOutput, WithoutSoundOrRecordingTheSpeakerIsSilent) {
    // SDL's disk driver would create this file if a sound device opened.
    const std::string device_file = temp_path("no-sound-device.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
    std::string error;
    auto output = host::open_speaker_output(false, "", error);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(error, "");
    // A 440 Hz tone from 1 ms to 151 ms, where 0 Hz turns the speaker off. The silent output must
    // accept it like any other.
    const pc::SpeakerChange changes[] = {{1000, 440}, {151000, 0}};
    output->changes(changes, 151000);
    output->finish(200000);
    EXPECT_FALSE(std::filesystem::exists(device_file));
}

}  // namespace
}  // namespace nb
