// A recording's header is true to what the file holds whenever the writing stops: at a write
// that fails, as the recording grows, and when a signal ends the process where nothing else can
// be done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hosts/audio/wav_recorder.hpp"
#include "session/stop_signals.hpp"
#include "sound_measure.hpp"
#include "support/file_size_limit.hpp"

namespace nb {
namespace {

using test::temp_path;

constexpr std::uint64_t BYTES_A_SECOND = 2 * host::WavRecorder::SAMPLE_RATE;

// The data size the header gives, and the size of the data the file holds.
struct Sizes {
    std::uint64_t header;
    std::uint64_t held;
};
Sizes sizes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> start(44);
    in.read(reinterpret_cast<char*>(start.data()), 44);
    std::uint64_t header = 0;
    for (std::size_t i = 44; i > 40; --i) header = header << 8 | start[i - 1];
    return {header, std::filesystem::file_size(path) - 44};
}

// Notes of 100 ms for `ms` milliseconds, a tenth of them handed to the recorder at a time (each
// change settles the recording up to it), not finished.
void play_notes(host::WavRecorder& r, std::uint64_t ms, const std::function<void()>& each = {}) {
    for (std::uint64_t t = 0; t <= ms; t += 100) {
        const pc::SpeakerChange change[] = {
            {t * 1000, static_cast<std::uint16_t>(t % 200 == 0 ? 440 : 880)}};
        r.changes(change, t * 1000);
        if (each) each();
    }
}

TEST(WavHeader, IsKeptTrueAsTheRecordingGrows) {
    const std::string path = temp_path("growing.wav");
    std::string error;
    auto recorder = host::WavRecorder::open(path, error);
    ASSERT_TRUE(recorder) << error;
    std::uint64_t most_behind = 0;
    play_notes(*recorder, 4000, [&] {
        const Sizes s = sizes_of(path);
        EXPECT_LE(s.header, s.held);
        most_behind = std::max(most_behind, s.held - s.header);
    });
    // Never more than a second (and what the stream still holds) behind the file.
    EXPECT_LE(most_behind, BYTES_A_SECOND + BUFSIZ);
    EXPECT_GE(sizes_of(path).header, 3 * BYTES_A_SECOND);
    recorder->finish(4000 * 1000);
    std::string wav_error;
    EXPECT_EQ(test::read_wav(path, wav_error).samples.size(), 4000U * 48);
    EXPECT_EQ(wav_error, "");
    std::remove(path.c_str());
}

// A file size limit (ulimit -f) reached during the run: the recording stops there, and its
// header says what landed. (A full disk fails the same write.)
TEST(WavHeader, IsTrueAfterAWriteThatFails) {
    const std::string path = temp_path("limited-header.wav");
    std::string error;
    auto recorder = host::WavRecorder::open(path, error);
    ASSERT_TRUE(recorder) << error;
    {
        const test::FileSizeLimit limit(150'000);  // the header and about 1.5 s of sound
        ASSERT_TRUE(limit.set());
        play_notes(*recorder, 3000);
        recorder->finish(3000 * 1000);
    }
    EXPECT_EQ(recorder->error(), "cannot write " + path + ": File too large");
    std::string wav_error;
    const test::Recording r = test::read_wav(path, wav_error);
    EXPECT_EQ(wav_error, "");
    EXPECT_EQ(r.samples.size(), (150'000U - 44) / 2);
    std::remove(path.c_str());
}

// A signal after which the process cannot go on (a crash), or a second request to end that the
// program is not getting round to: the handler makes the header true before the process ends.
TEST(WavHeader, IsTrueWhenASignalEndsTheProcess) {
    struct Case {
        int signal;
        int times;  // sent this many times
        bool killed;
    };
    for (const Case& c : {Case{SIGSEGV, 1, true}, Case{SIGABRT, 1, true}, Case{SIGBUS, 1, true},
                          Case{SIGFPE, 1, true}, Case{SIGILL, 1, true}, Case{SIGTERM, 2, false},
                          Case{SIGHUP, 2, false}}) {
        SCOPED_TRACE(strsignal(c.signal));
        const std::string path = temp_path("signalled.wav");
        std::remove(path.c_str());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            auto recorder = host::WavRecorder::open(path, error);
            if (!recorder) _exit(100);
            host::stop_signals::install(nullptr);
            play_notes(*recorder, 2500);  // the header last written at 2 s
            for (int i = 0; i < c.times; ++i) ::raise(c.signal);
            _exit(101);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.killed) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        }
        std::string wav_error;
        const test::Recording r = test::read_wav(path, wav_error);
        EXPECT_EQ(wav_error, "");
        // All that landed: what the stream held at the end is lost with the process.
        EXPECT_GE(r.samples.size() * 2, 25 * BYTES_A_SECOND / 10 - BUFSIZ);
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace nb
