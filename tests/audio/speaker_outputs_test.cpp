// Where the speaker's sound goes, beyond the notes themselves: the device opens only when the
// speaker first sounds, and a recording that cannot be written says why.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/audio/plain_outputs.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "hosts/audio/wav_recorder.hpp"
#include "sound_measure.hpp"

namespace nb {
namespace {

using test::temp_path;

// A device that notes what reaches it.
struct Seen {
    int opened = 0;
    std::vector<pc::SpeakerChange> changes;
    bool finished = false;
};
class NotingDevice final : public host::SpeakerOutput {
  public:
    explicit NotingDevice(Seen& seen) : seen_(seen) {}
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t) override {
        seen_.changes.insert(seen_.changes.end(), changes.begin(), changes.end());
    }
    void finish(std::uint64_t) override { seen_.finished = true; }

  private:
    Seen& seen_;
};

TEST(DeviceOnFirstChange, OpensWhenTheSpeakerFirstChangesAndOnlyThen) {
    Seen seen;
    host::DeviceOnFirstChange output([&seen] {
        ++seen.opened;
        return std::make_unique<NotingDevice>(seen);
    });
    output.changes({}, 1000);  // syncs without sound
    output.changes({}, 2000);
    EXPECT_EQ(seen.opened, 0);
    const std::vector<pc::SpeakerChange> tune = {{3000, 440}, {4000, 0}};
    output.changes(tune, 4000);
    output.changes(std::span(tune).first(1), 5000);
    output.finish(6000);
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.changes.size(), 3U);
    EXPECT_EQ(seen.changes.front().hz, 440);
    EXPECT_TRUE(seen.finished);
}

TEST(DeviceOnFirstChange, ASilentRunOpensNoDeviceAndOneThatDoesNotOpenIsNotAskedAgain) {
    int opened = 0;
    {
        host::DeviceOnFirstChange silent([&opened] {
            ++opened;
            return std::unique_ptr<host::SpeakerOutput>();
        });
        silent.finish(1000);
    }
    EXPECT_EQ(opened, 0);
    host::DeviceOnFirstChange failing([&opened] {
        ++opened;
        return std::unique_ptr<host::SpeakerOutput>();
    });
    const pc::SpeakerChange change[] = {{1000, 440}};
    failing.changes(change, 1000);
    failing.changes(change, 2000);
    failing.finish(3000);
    EXPECT_EQ(opened, 1);
}

#if NUMBLITZ_HAVE_SDL_AUDIO
// The real factory on SDL's disk driver, which creates its file when the device opens.
TEST(SpeakerOutput, TheSoundDeviceOpensAtTheFirstChangeNotBefore) {
    const std::string device_file = temp_path("lazy-device.raw");
    std::remove(device_file.c_str());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
    std::string error;
    auto output = host::open_speaker_output(true, "", error);
    ASSERT_NE(output, nullptr) << error;
    output->changes({}, 1000);
    EXPECT_FALSE(std::filesystem::exists(device_file));
    const pc::SpeakerChange change[] = {{2000, 440}};
    output->changes(change, 2000);
    EXPECT_TRUE(std::filesystem::exists(device_file));
    output.reset();
    std::remove(device_file.c_str());
}
#endif

// A tone of `ms` milliseconds recorded to `path`; the recording's error after the end.
std::string record_tone(const std::string& path, std::uint64_t ms) {
    std::string error;
    const host::WavRecorder* recording = nullptr;
    auto output = host::open_speaker_output(false, path, error, &recording);
    if (!output) return error;
    const pc::SpeakerChange tone[] = {{0, 440}, {ms * 1000, 0}};
    output->changes(tone, ms * 1000);
    output->finish(ms * 1000);
    return recording->error();
}

TEST(SpeakerOutput, ARecordingThatCannotBeWrittenSaysWhy) {
    const std::string missing = "/nonexistent-numblitz-dir/sound.wav";
    EXPECT_EQ(record_tone(missing, 10), "cannot write " + missing + ": No such file or directory");
    // A device that takes nothing is found at once, before the run.
    std::string error;
    EXPECT_EQ(host::open_speaker_output(false, "/dev/full", error), nullptr);
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
    // A name with control characters is shown escaped.
    const std::string odd = "/nonexistent-numblitz-dir/\x1b[2J.wav";
    EXPECT_EQ(record_tone(odd, 10),
              "cannot write /nonexistent-numblitz-dir/\\x1B[2J.wav: No such file or directory");
}

// A file size limit (ulimit -f) reached during the run: the write fails and says so, and the
// process lives on (SIGXFSZ would end it).
TEST(SpeakerOutput, AFileSizeLimitReachedDuringTheRunIsReported) {
    const std::string path = temp_path("limited.wav");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 20'000;  // the header and about 0.2 s of sound
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string error = record_tone(path, 2000);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::remove(path.c_str());
    EXPECT_EQ(error, "cannot write " + path + ": File too large");
}

}  // namespace
}  // namespace nb
