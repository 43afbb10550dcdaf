/*
 * Checks the note player by the tones and clock times a scripted PC records, and the power
 * function by its results. The fixture is itself a game screen, so each test starts with a newly
 * bound console and its host's clock at 0. A note takes its duration plus a 20 ms gap, so expected
 * start times are running sums of those lengths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/console.hpp"
#include "sound/notes.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"

namespace nb {
namespace {

using host::Tone;
using test::GameScreen;

class Notes : public ::testing::Test, public GameScreen {
  protected:
    // The tones recorded since the fixture started, and the time they took.
    std::vector<Tone> tones() {
        // The stop comes before the read so that the list includes sounds the host has not yet
        // taken, as in bells().
        host.pc().stop();
        return host.tones();
    }
};

TEST_F(Notes, FrequenciesOfTheTuning) {
    struct Case {
        const char* name;
        std::int16_t octave;
        std::uint16_t hz;
    };
    // The expected values match 61.74 * 2^(k/12) with the fraction dropped, k counting semitones
    // from b of octave 1: a of octave 4 has k = 34, which gives 440.03 and so 440.
    const Case cases[] = {
        {"c ", 4, 261},  {"d ", 4, 293}, {"e ", 4, 329}, {"f#", 4, 370},
        {"g ", 4, 392},  {"a ", 4, 440}, {"a#", 4, 466}, {"b ", 4, 493},
        {"c ", 5, 523},  {"c", 4, 261},  // a natural without its blank
        {"c", 2, 65},                    // k = 1
        {"b", 1, 61},                    // k = 0: 61.74 Hz
        {"c", 1, 32},                    // k = -11
        {"d#e", 4, 311},                 // found at position 7: d#
    };
    double at = 0;
    for (const Case& c : cases) {
        play_note(c.name, c.octave, 150);
        const std::vector<Tone> played = tones();
        // An empty list must end the test here, because back() on it is undefined.
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), (Tone{c.hz, at, 150})) << c.name << c.octave;
        at += 170;  // the note and its 20 ms gap
        EXPECT_DOUBLE_EQ(host.now_ms(), at);
    }
}

TEST_F(Notes, TooLowIsASilenceOfTheSameLength) {
    play_note("d", 0, 100);  // 18 Hz
    EXPECT_TRUE(tones().empty());
    EXPECT_DOUBLE_EQ(host.now_ms(), 120);
}

TEST_F(Notes, ZeroDurationSwitchesOnAndStraightOff) {
    play_note("a", 4, 0);
    EXPECT_EQ(tones(), (std::vector<Tone>{{440, 0, 0}}));
    EXPECT_DOUBLE_EQ(host.now_ms(), 20);
}

TEST(NoteNames, UnknownOrMisplacedNamesStop) {
    for (const char* name : {"C", "", " c", "#d", "db"}) {
        GameScreen screen;
        // Starts at -1 so that a play_note that returns without stopping fails the check for 0.
        int code = -1;
        try {
            play_note(name, 4, 150);
        } catch (const ProgramStop& stop) {
            code = stop.exit_code;
        }
        EXPECT_EQ(code, 0) << '"' << name << '"';
        EXPECT_EQ(test::row_text(screen.video(), 1), "Playnote: Parameter out ouf range")
            << '"' << name << '"';
        EXPECT_EQ(screen.video().cursor_row(), 1);  // the line was ended
        screen.host.pc().stop();
        EXPECT_TRUE(screen.host.tones().empty()) << '"' << name << '"';
    }
}

TEST(Power, ExpOfLogTimesExponent) {
    // The comparison allows 4 units in the last place, which a result reached through exp and log
    // may need.
    EXPECT_DOUBLE_EQ(power(2.0, 10), 1024);
    EXPECT_DOUBLE_EQ(power(9.0, 0.5), 3);
    EXPECT_DOUBLE_EQ(power(5.0, 0), 1);
    EXPECT_DOUBLE_EQ(power(4.0, -1), 0.25);
}

TEST_F(Notes, HitJingle) {
    hit_jingle();
    const std::vector<Tone> expected{
        {261, 0, 150},    {329, 170, 150},  {392, 340, 150},  {440, 510, 150},
        {466, 680, 150},  {440, 850, 150},  {392, 1020, 150},  // then 200 ms of pause
        {293, 1390, 150}, {370, 1560, 150}, {440, 1730, 150}, {493, 1900, 150},
        {523, 2070, 150}, {493, 2240, 150}, {440, 2410, 150},
    };
    EXPECT_EQ(tones(), expected);
    // The last note starts at 2410 and takes 150 + 20 ms.
    EXPECT_DOUBLE_EQ(host.now_ms(), 2580);
    // Every note ends with the speaker off.
    const auto& changes = host.speaker_changes();
    // 14 notes switch the speaker on and off once each, so the odd indexes below are the offs.
    ASSERT_EQ(changes.size(), 28U);
    for (std::size_t i = 1; i < changes.size(); i += 2) EXPECT_EQ(changes[i].hz, 0) << i;
}

TEST_F(Notes, MissBuzz) {
    miss_buzz();
    EXPECT_EQ(tones(), (std::vector<Tone>{{523, 0, 10}, {261, 30, 10}}));
    EXPECT_DOUBLE_EQ(host.now_ms(), 60);
}

}  // namespace
}  // namespace nb
