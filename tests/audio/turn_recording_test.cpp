// A whole turn of the game on the script host, recorded: a wrong click buzzes, the right one
// plays the hit tune, and the recording holds them where the program sounded them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "hosts/audio/speaker_factory.hpp"
#include "hosts/script/script_host.hpp"
#include "sound_measure.hpp"

namespace nb {
namespace {

// Screen cells (0-based) of grid cell k's number: the second line of its interior.
int cell_column(int k) {
    return 1 + 6 * ((k - 1) % 4) + 1;
}
int cell_row(int k) {
    return 5 + 5 * ((k - 1) / 4) + 1;
}

int number_at(const pc::VideoAdapter& video, int column, int row) {
    std::string digits;
    for (int c = column; c < column + 8; ++c) {
        const auto ch = static_cast<char>(video.cell(c, row).ch);
        if (ch >= '0' && ch <= '9')
            digits += ch;
        else if (!digits.empty())
            break;
    }
    return digits.empty() ? -1 : std::stoi(digits);
}

TEST(TurnRecording, AMissThenAHitSoundAsTheProgramPlayedThem) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("numblitz-" + std::to_string(::getpid()) + "-turn.wav"))
                                 .string();
    std::string error;
    auto recorder = host::open_speaker_output(false, path, error);
    ASSERT_TRUE(recorder) << error;

    host::ScriptHost h;
    std::size_t handed = 0;
    std::optional<std::uint64_t> first_hand_over;
    const auto hand_on = [&] {
        if (!first_hand_over) first_hand_over = h.now_us();
        const auto& all = h.speaker_changes();
        recorder->changes(std::span(all).subspan(handed), h.now_us());
        handed = all.size();
    };
    h.on_sync = [&](host::ScriptHost&, pc::SyncReason) { hand_on(); };
    int target_cell = 0;
    h.at_ms(200, [&](host::ScriptHost& host) {
        const auto& video = host.pc().video();
        const int target = number_at(video, 30, 6);
        for (int k = 1; k <= 16; ++k) {
            if (number_at(video, cell_column(k), cell_row(k)) == target) target_cell = k;
        }
        const int wrong = target_cell % 16 + 1;
        host.click_at(cell_column(wrong), cell_row(wrong));
    });
    h.at_ms(400, [&](host::ScriptHost& host) {
        host.click_at(cell_column(target_cell), cell_row(target_cell));
    });
    h.at_ms(4000, [](host::ScriptHost& host) { host.type("n\r"); });
    EXPECT_EQ(h.run(), 0);
    ASSERT_NE(target_cell, 0) << "no target on the screen";
    hand_on();
    recorder->finish(h.now_us());
    recorder.reset();

    const test::Recording r = test::read_wav(path, error);
    std::remove(path.c_str());
    ASSERT_EQ(error, "");
    const auto bursts = test::find_bursts(r.samples, r.sample_rate);
    ASSERT_EQ(bursts.size(), test::MISS_BUZZ.size() + test::HIT_TUNE.size());
    {
        SCOPED_TRACE("miss buzz");
        test::expect_notes(bursts, 0, test::MISS_BUZZ, r.sample_rate);
    }
    {
        SCOPED_TRACE("hit tune");
        test::expect_notes(bursts, test::MISS_BUZZ.size(), test::HIT_TUNE, r.sample_rate);
    }
    // Each note stands in the recording where the program sounded it: the recording starts
    // at the first hand-over.
    const auto sample_at = [&](std::uint64_t time_us) {
        return (time_us - *first_hand_over) * 48 / 1000;
    };
    std::size_t note = 0;
    for (const pc::SpeakerChange& change : h.speaker_changes()) {
        if (change.hz == 0) continue;
        ASSERT_LT(note, bursts.size());
        EXPECT_EQ(bursts[note].start, sample_at(change.time_us)) << "note " << note + 1;
        ++note;
    }
    EXPECT_EQ(note, bursts.size());
    EXPECT_EQ(r.samples.size(), sample_at(h.now_us()));
}

}  // namespace
}  // namespace nb
