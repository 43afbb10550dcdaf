// Where the speaker's sound goes, beyond the notes themselves: the device opens aside, without
// holding up the game, and a recording that cannot be written says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "hosts/audio/device_opened_aside.hpp"
#include "hosts/audio/plain_outputs.hpp"
#include "hosts/audio/speaker_factory.hpp"
#include "hosts/audio/wav_recorder.hpp"
#include "session/stop_signals.hpp"
#include "sound_measure.hpp"
#include "support/file_size_limit.hpp"

namespace nb {
namespace {

using test::temp_path;

// A device that notes what reaches it, and the opener's side: how often it was called, on
// which thread, and whether that thread takes signals.
struct Seen {
    int opened = 0;
    std::thread::id opened_on;
    bool signals_blocked = false;
    std::vector<pc::SpeakerChange> changes;
    std::vector<std::uint64_t> bells;  // the times the device was given
    bool finished = false;
    int closed = 0;
};
class NotingDevice final : public host::SpeakerOutput {
  public:
    explicit NotingDevice(Seen& seen) : seen_(seen) {}
    ~NotingDevice() override { ++seen_.closed; }
    NotingDevice(const NotingDevice&) = delete;
    NotingDevice& operator=(const NotingDevice&) = delete;
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t) override {
        seen_.changes.insert(seen_.changes.end(), changes.begin(), changes.end());
    }
    void bell(std::uint64_t now_us) override { seen_.bells.push_back(now_us); }
    void finish(std::uint64_t) override { seen_.finished = true; }

  private:
    Seen& seen_;
};

// Lets an opener go on when the test says so (or, so that a fault fails instead of hanging,
// after ten seconds).
class Gate {
  public:
    void open() {
        const std::lock_guard<std::mutex> held(lock_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> held(lock_);
        opened_.wait_for(held, std::chrono::seconds(10), [this] { return open_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

// An opener that notes its call, waits at the gate (if any) and gives the noting device.
host::DeviceOpenedAside::Opener noting_opener(Seen& seen, Gate* gate = nullptr) {
    return [&seen, gate](std::string&) -> std::unique_ptr<host::SpeakerOutput> {
        ++seen.opened;
        seen.opened_on = std::this_thread::get_id();
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        seen.signals_blocked =
            sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
            sigismember(&mask, SIGWINCH) == 1 && sigismember(&mask, SIGTSTP) == 1;
        if (gate != nullptr) gate->wait();
        return std::make_unique<NotingDevice>(seen);
    };
}

bool settles(const host::DeviceOpenedAside& output) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!output.settled() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return output.settled();
}

const pc::SpeakerChange TUNE[] = {{3000, 440}, {4000, 0}};

TEST(DeviceOpenedAside, OpensOnceWhenPreparedOnAThreadOfItsOwnThatTakesNoSignals) {
    Seen seen;
    host::DeviceOpenedAside output(noting_opener(seen));
    output.changes({}, 1000);  // a hand-over without sound begins nothing
    EXPECT_FALSE(output.settled());
    output.prepare();
    output.prepare();
    ASSERT_TRUE(settles(output));
    output.prepare();
    output.changes(TUNE, 4000);
    output.finish(5000);
    EXPECT_EQ(seen.opened, 1);
    EXPECT_NE(seen.opened_on, std::this_thread::get_id());
    EXPECT_TRUE(seen.signals_blocked);
    EXPECT_EQ(seen.changes.size(), 2U);
    EXPECT_TRUE(seen.finished);
    EXPECT_EQ(seen.closed, 1);  // finish closed it
    EXPECT_EQ(output.why_not(), "");
    // And this thread takes its signals as before.
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGINT), 0);
}

TEST(DeviceOpenedAside, NeitherPrepareNorChangesWaitAndWhatCameMeanwhileIsPlayedIfRecent) {
    Seen seen;
    Gate gate;
    host::DeviceOpenedAside output(noting_opener(seen, &gate));
    // The gate stays shut: had either waited for the opener, it would have settled by now.
    output.prepare();
    const pc::SpeakerChange stale[] = {{1000, 440}, {2000, 0}};
    output.changes(stale, 2000);
    const std::uint64_t now = 1000 + host::DeviceOpenedAside::HELD_FOR_US + 5000;
    const pc::SpeakerChange recent[] = {{now - 4000, 660}, {now - 3000, 0}};
    output.changes(recent, now - 3000);
    EXPECT_FALSE(output.settled());
    gate.open();
    ASSERT_TRUE(settles(output));
    const pc::SpeakerChange later[] = {{now, 880}};
    output.changes(later, now);
    output.finish(now + 1000);
    // The device came too late for the first note; the rest, late, in order.
    ASSERT_EQ(seen.changes.size(), 3U);
    EXPECT_EQ(seen.changes[0].hz, 660);
    EXPECT_EQ(seen.changes[1].hz, 0);
    EXPECT_EQ(seen.changes[2].hz, 880);
    EXPECT_TRUE(seen.finished);
}

TEST(DeviceOpenedAside, FinishPlaysTheChangesHeldWhileTheDeviceOpened) {
    // A report's beep, and the program ends before the device has opened.
    Seen seen;
    Gate gate;
    host::DeviceOpenedAside output(noting_opener(seen, &gate));
    output.changes(TUNE, 4000);
    EXPECT_FALSE(output.settled());
    std::thread later([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    output.finish(4000 + 100'000);
    later.join();
    ASSERT_EQ(seen.changes.size(), 2U);
    EXPECT_EQ(seen.changes[0].hz, 440);
    EXPECT_TRUE(seen.finished);
}

TEST(DeviceOpenedAside, TheBellIsHeldAsChangesAreAndReachesTheDeviceOnly) {
    // A bell while the device opens sounds once it has opened, if recent; later ones at once.
    // Beside a recording, only the device has it.
    const std::string recording = temp_path("bell.wav");
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale" : "recent");
        Seen seen;
        Gate gate;
        auto aside = std::make_unique<host::DeviceOpenedAside>(noting_opener(seen, &gate));
        host::DeviceOpenedAside& device = *aside;
        std::string error;
        host::TeeOutput output(std::move(aside), host::WavRecorder::open(recording, error));
        ASSERT_EQ(error, "");
        output.prepare();
        output.bell(1000);
        const std::uint64_t now = stale ? 1000 + host::DeviceOpenedAside::HELD_FOR_US + 1 : 2000;
        gate.open();
        ASSERT_TRUE(settles(device));
        output.bell(now);
        output.finish(now + 1000);
        const std::vector<std::uint64_t> bells =
            stale ? std::vector<std::uint64_t>{now} : std::vector<std::uint64_t>{now, now};
        EXPECT_EQ(seen.bells, bells);
        const test::Recording r = test::read_wav(recording, error);
        ASSERT_EQ(error, "");
        EXPECT_TRUE(test::find_bursts(r.samples, r.sample_rate).empty());
    }
    std::remove(recording.c_str());
}

TEST(DeviceOpenedAside, WithoutPrepareTheFirstChangeBeginsTheOpening) {
    Seen seen;
    host::DeviceOpenedAside output(noting_opener(seen));
    output.changes(TUNE, 4000);
    ASSERT_TRUE(settles(output));
    output.changes(TUNE, 5000);
    output.finish(6000);
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.changes.size(), 4U);  // the first, held while it opened, then the second
}

TEST(DeviceOpenedAside, FinishWaitsForTheOpenerThenFinishesAndClosesTheDevice) {
    Seen seen;
    Gate gate;
    host::DeviceOpenedAside output(noting_opener(seen, &gate));
    output.prepare();
    std::thread later([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    output.finish(1000);
    later.join();
    EXPECT_TRUE(output.settled());
    EXPECT_EQ(seen.opened, 1);
    EXPECT_TRUE(seen.finished);
    EXPECT_EQ(seen.closed, 1);
    output.changes(TUNE, 2000);  // after the end, nothing more
    output.prepare();
    EXPECT_TRUE(seen.changes.empty());
    EXPECT_EQ(seen.opened, 1);
}

TEST(DeviceOpenedAside, TheDestructorWaitsForTheOpenerWithoutFinish) {
    Seen seen;
    Gate gate;
    std::thread later;
    {
        host::DeviceOpenedAside output(noting_opener(seen, &gate));
        output.prepare();
        later = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.open();
        });
    }
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.closed, 1);
    EXPECT_FALSE(seen.finished);
    later.join();
}

// An opener that does not come back (a sound server that takes the connection and never
// answers) is left once the end has waited FINISH_WAIT for it, or at once when a signal ends
// the session: the run is silent, its reason says the device was still opening, and what the
// opener opens later it closes on its own thread, playing nothing. The test's gate stays shut
// until the end is over: an end that waited for the opener would come only after the gate's
// ten seconds, and find a device.
struct LeftOpener {
    Gate gate;
    std::atomic<int> opened{0};
    std::atomic<int> played{0};  // changes, bells and finishes the device was given
    std::atomic<int> closed{0};
};
class CountingDevice final : public host::SpeakerOutput {
  public:
    explicit CountingDevice(std::shared_ptr<LeftOpener> seen) : seen_(std::move(seen)) {}
    ~CountingDevice() override { ++seen_->closed; }
    CountingDevice(const CountingDevice&) = delete;
    CountingDevice& operator=(const CountingDevice&) = delete;
    void changes(std::span<const pc::SpeakerChange>, std::uint64_t) override { ++seen_->played; }
    void bell(std::uint64_t) override { ++seen_->played; }
    void finish(std::uint64_t) override { ++seen_->played; }

  private:
    std::shared_ptr<LeftOpener> seen_;
};
// The opener owns what it shares with the test: it outlives the output.
host::DeviceOpenedAside::Opener left_opener(const std::shared_ptr<LeftOpener>& seen) {
    return [seen](std::string&) -> std::unique_ptr<host::SpeakerOutput> {
        ++seen->opened;
        seen->gate.wait();
        return std::make_unique<CountingDevice>(seen);
    };
}
bool comes_to(const std::atomic<int>& count, int value) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count.load() != value && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return count.load() == value;
}

TEST(DeviceOpenedAside, AnOpenerThatDoesNotComeBackIsLeftAndClosesWhatItOpensItself) {
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finish" : "destructor");
        const auto seen = std::make_shared<LeftOpener>();
        {
            host::DeviceOpenedAside output(left_opener(seen));
            output.prepare();
            ASSERT_TRUE(comes_to(seen->opened, 1));
            output.changes(TUNE, 4000);
            output.bell(4000);
            if (finished) {
                output.finish(5000);
                EXPECT_FALSE(output.settled());
                EXPECT_EQ(output.why_not(), host::DeviceOpenedAside::STILL_OPENING);
            }
        }
        EXPECT_TRUE(host::DeviceOpenedAside::opener_left());
        EXPECT_EQ(seen->closed.load(), 0);
        seen->gate.open();
        EXPECT_TRUE(comes_to(seen->closed, 1));
        EXPECT_EQ(seen->played.load(), 0);
    }
}

// With a signal ending the session, the end does not wait even for an opener that is about to
// come back.
TEST(DeviceOpenedAside, ASignalEndingTheSessionEndsItWithoutWaitingForTheOpener) {
    const auto seen = std::make_shared<LeftOpener>();
    host::DeviceOpenedAside output(left_opener(seen));
    output.prepare();
    ASSERT_TRUE(comes_to(seen->opened, 1));
    host::stop_signals::install(nullptr);
    ::raise(SIGTERM);
    ASSERT_TRUE(host::stop_signals::ending());
    std::thread later([seen] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen->gate.open();
    });
    output.finish(1000);
    host::stop_signals::install(nullptr);  // no signal taken
    host::stop_signals::remove();
    later.join();
    EXPECT_EQ(output.why_not(), host::DeviceOpenedAside::STILL_OPENING);
    EXPECT_TRUE(comes_to(seen->closed, 1));
    EXPECT_EQ(seen->played.load(), 0);
}

TEST(DeviceOpenedAside, ADeviceThatDoesNotOpenLeavesSilenceAndItsReasonAndIsNotAskedAgain) {
    int opened = 0;
    host::DeviceOpenedAside failing([&opened](std::string& why_not) {
        ++opened;
        why_not = "no card";
        return std::unique_ptr<host::SpeakerOutput>();
    });
    failing.prepare();
    ASSERT_TRUE(settles(failing));
    failing.changes(TUNE, 4000);
    failing.prepare();
    failing.changes(TUNE, 5000);
    failing.finish(6000);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(failing.why_not(), "no card");

    host::DeviceOpenedAside unexplained(
        [](std::string&) { return std::unique_ptr<host::SpeakerOutput>(); });
    unexplained.prepare();
    unexplained.finish(1000);
    EXPECT_EQ(unexplained.why_not(), "the device did not open");

    host::DeviceOpenedAside throwing(
        [](std::string&) -> std::unique_ptr<host::SpeakerOutput> { throw std::bad_alloc(); });
    throwing.prepare();
    throwing.finish(1000);
    EXPECT_EQ(throwing.why_not(), std::bad_alloc().what());
}

TEST(DeviceOpenedAside, ARunThatNeverShowsTheGameNorSoundsOpensNothing) {
    Seen seen;
    host::DeviceOpenedAside output(noting_opener(seen));
    output.finish(1000);
    output.prepare();
    EXPECT_EQ(seen.opened, 0);
    EXPECT_FALSE(output.settled());
    EXPECT_EQ(output.why_not(), "");
}

#if NUMBLITZ_HAVE_SDL_AUDIO
// The real factory on SDL's disk driver, which creates its file when the device opens: not at
// the factory nor at a hand-over without sound, but aside once prepared; the device reports
// why it did not open.
TEST(SpeakerOutput, TheSoundDeviceOpensAsideOncePreparedNotBefore) {
    const std::string device_file = temp_path("aside-device.raw");
    std::remove(device_file.c_str());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
    std::string error;
    const host::DeviceOpenedAside* device = nullptr;
    auto output = host::open_speaker_output(true, "", error, nullptr, &device);
    ASSERT_NE(output, nullptr) << error;
    ASSERT_NE(device, nullptr);
    output->changes({}, 1000);
    EXPECT_FALSE(std::filesystem::exists(device_file));
    output->prepare();
    ASSERT_TRUE(settles(*device));
    EXPECT_TRUE(std::filesystem::exists(device_file));
    EXPECT_EQ(device->why_not(), "");
    const pc::SpeakerChange change[] = {{2000, 440}};
    output->changes(change, 2000);
    output->finish(3000);
    output.reset();
    std::remove(device_file.c_str());

    ::setenv("SDL_AUDIODRIVER", "numblitz-no-such-driver", 1);
    output = host::open_speaker_output(true, "", error, nullptr, &device);
    output->prepare();
    output->finish(1000);
    EXPECT_NE(device->why_not(), "");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
}

// While the audio subsystem lives, standard error goes to /dev/null: the libraries below SDL
// write there at any time. It comes back once the device has closed.
TEST(SpeakerOutput, StandardErrorIsSilentWhileTheAudioSubsystemLives) {
    const std::string device_file = temp_path("silent-device.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
    struct stat before {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &before), 0);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    std::string error;
    const host::DeviceOpenedAside* device = nullptr;
    auto output = host::open_speaker_output(true, "", error, nullptr, &device);
    output->prepare();
    ASSERT_TRUE(settles(*device));
    EXPECT_EQ(device->why_not(), "");
    struct stat during {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &during), 0);
    EXPECT_EQ(during.st_rdev, null.st_rdev);
    EXPECT_EQ(during.st_ino, null.st_ino);
    output->finish(1000);
    struct stat after {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    output.reset();
    std::remove(device_file.c_str());
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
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
    // A device is no place for a recording (its header is written again at the end), nor is a
    // directory: found at once, before the run.
    std::string error;
    EXPECT_EQ(host::open_speaker_output(false, "/dev/full", error), nullptr);
    EXPECT_EQ(error, "cannot write /dev/full: a device, not a regular file");
    const std::string dir = temp_path("recording-dir");
    std::filesystem::create_directories(dir);
    EXPECT_EQ(host::open_speaker_output(false, dir, error), nullptr);
    EXPECT_EQ(error, "cannot write " + dir + ": a directory, not a regular file");
    std::filesystem::remove(dir);
    // A name with control characters is shown escaped.
    const std::string odd = "/nonexistent-numblitz-dir/\x1b[2J.wav";
    EXPECT_EQ(record_tone(odd, 10),
              "cannot write /nonexistent-numblitz-dir/\\x1B[2J.wav: No such file or directory");
}

// A FIFO can never take a recording: it is refused at once, without waiting for a reader as
// opening it for writing would. (Should the open wait, a reader comes after five seconds to let
// it go, and the test fails.)
TEST(SpeakerOutput, AFifoIsRefusedWithoutWaitingForAReader) {
    const std::string fifo = temp_path("recording.fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    bool refused = false;
    std::mutex lock;
    std::condition_variable done;
    bool returned = false;
    std::thread opening([&] {
        const bool r = host::WavRecorder::open(fifo, error) == nullptr;
        const std::lock_guard<std::mutex> held(lock);
        refused = r;
        returned = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> held(lock);
        const bool at_once = done.wait_for(held, std::chrono::seconds(5), [&] { return returned; });
        EXPECT_TRUE(at_once) << "the open waited for a reader";
    }
    int reader = -1;
    if (!returned) reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    opening.join();
    if (reader >= 0) ::close(reader);
    EXPECT_TRUE(refused);
    EXPECT_EQ(error, "cannot write " + fifo + ": a FIFO, not a regular file");
    std::remove(fifo.c_str());
}

// A regular file is replaced by the recording; /dev/null takes one and keeps nothing.
TEST(SpeakerOutput, ARecordingReplacesARegularFileAndGoesToDevNull) {
    const std::string path = temp_path("replaced.wav");
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        const std::string junk(200'000, 'x');  // longer than the recording
        std::fwrite(junk.data(), 1, junk.size(), old);
        std::fclose(old);
    }
    EXPECT_EQ(record_tone(path, 100), "");
    std::string error;
    const test::Recording r = test::read_wav(path, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::filesystem::file_size(path), 44 + 2 * r.samples.size());
    EXPECT_EQ(test::find_bursts(r.samples, r.sample_rate).size(), 1U);
    std::remove(path.c_str());
    EXPECT_EQ(record_tone("/dev/null", 100), "");
}

// A file size limit (ulimit -f) reached during the run: the write fails and says so, and the
// process lives on (SIGXFSZ would end it).
TEST(SpeakerOutput, AFileSizeLimitReachedDuringTheRunIsReported) {
    const std::string path = temp_path("limited.wav");
    std::string error;
    {
        const test::FileSizeLimit limit(20'000);  // the header and about 0.2 s of sound
        ASSERT_TRUE(limit.set());
        error = record_tone(path, 2000);
    }
    std::remove(path.c_str());
    EXPECT_EQ(error, "cannot write " + path + ": File too large");
}

}  // namespace
}  // namespace nb
