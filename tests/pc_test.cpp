// The emulated PC's own bookkeeping that hosts rely on: the host's own screen and its journal,
// and the speaker's timeline.
#include <gtest/gtest.h>

#include "devices/console.hpp"
#include "hosts/script/script_host.hpp"
#include "pc/machine.hpp"
#include "sound/notes.hpp"
#include "support/console_fixture.hpp"

namespace nb {
namespace {

using test::ConsoleFixture;
using Kind = pc::ScreenEvent::Kind;

TEST(HostScreen, ShowsUntilTheFirstModeSwitchAndComesBackWithItsCopy) {
    host::ScriptHost h;
    bool seen_game = false;
    std::vector<pc::ScreenEvent> journal;
    h.on_sync = [&](host::ScriptHost& s, pc::SyncReason) {
        if (!s.pc().host_screen_showing()) seen_game = true;
        auto events = s.pc().take_journal();
        journal.insert(journal.end(), events.begin(), events.end());
    };
    h.at_ms(0.5, [](host::ScriptHost& s) { s.type("\x1b"); });
    EXPECT_TRUE(h.pc().host_screen_showing());
    h.run();
    EXPECT_TRUE(seen_game);
    EXPECT_TRUE(h.pc().host_screen_showing());  // the restore brought it back
    const auto rest = h.pc().take_journal();
    journal.insert(journal.end(), rest.begin(), rest.end());
    // The journal holds the farewell only: the cursor put back, then the rows written.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().kind, Kind::cursor);
    EXPECT_EQ(journal.front().column, 0);
    EXPECT_EQ(journal.front().row, 0);
    std::string farewell_start;
    for (const auto& e : journal) {
        if (e.kind == Kind::put && e.row == 1 && farewell_start.size() < 8) {
            farewell_start += static_cast<char>(e.ch);
        }
    }
    EXPECT_EQ(farewell_start, "NUMBLITZ");
}

TEST(HostScreen, AnotherScreenPutBackIsNotTheHostsOwn) {
    host::ScriptHost h;
    auto& pc = h.pc();
    std::vector<std::uint8_t> copy(4000);
    pc.read_memory(pc::SEGMENT_COLOUR, 0, copy);
    pc::Registers regs;
    regs.ax = 0x0003;
    pc.interrupt(pc::Interrupt::video_bios, regs);
    EXPECT_FALSE(pc.host_screen_showing());
    copy[10] = 'x';
    pc.write_memory(pc::SEGMENT_COLOUR, 0, copy);
    EXPECT_FALSE(pc.host_screen_showing());
    copy[10] = ' ';
    pc.write_memory(pc::SEGMENT_COLOUR, 0, copy);
    EXPECT_TRUE(pc.host_screen_showing());
}

class SpeakerTimeline : public ConsoleFixture {};

// A note, a gap and a note, with the host waking late from every delay: each change still falls
// where the program's own timeline puts it.
struct LateWakeCase {
    const char* name;
    std::uint64_t late_us;
};

class LateWakeUps : public SpeakerTimeline, public ::testing::WithParamInterface<LateWakeCase> {};

TEST_P(LateWakeUps, NotesAndGapsKeepTheirLengths) {
    host.delay_overshoot_us = GetParam().late_us;
    host.advance_ms(5);
    tone_on(440);
    wait_ms(150);
    tone_off();
    wait_ms(20);
    tone_on(523);
    wait_ms(150);
    tone_off();
    (void)key_pressed();  // a sync hands the last change over
    const std::vector<pc::SpeakerChange> expected{
        {5000, 440}, {155000, 0}, {175000, 523}, {325000, 0}};
    EXPECT_EQ(host.speaker_changes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Timeline, LateWakeUps,
                         ::testing::Values(LateWakeCase{"on_time", 0},
                                           LateWakeCase{"late_3ms", 3000},
                                           LateWakeCase{"late_8ms", 8000},
                                           LateWakeCase{"late_40ms", 40'000}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SpeakerTimeline, WholeTuneTakesItsOwnLengthOnABusyMachine) {
    host.delay_overshoot_us = 6000;
    hit_jingle();
    (void)key_pressed();
    const std::vector<host::Tone>& tones = host.tones();
    ASSERT_EQ(tones.size(), 14U);
    for (const host::Tone& t : tones) EXPECT_DOUBLE_EQ(t.length_ms, 150) << t.hz;
    // 150 ms notes and 20 ms gaps; a 200 ms pause between the two phrases.
    for (std::size_t i = 1; i < tones.size(); ++i) {
        EXPECT_DOUBLE_EQ(tones[i].start_ms - tones[i - 1].start_ms, i == 7 ? 370 : 170) << i;
    }
    EXPECT_DOUBLE_EQ(tones.back().start_ms + tones.back().length_ms - tones.front().start_ms,
                     2580 - 20);
}

TEST_F(SpeakerTimeline, InSilenceAPollGoesBackToTheRealClock) {
    host.delay_overshoot_us = 5000;
    tone_on(440);
    wait_ms(10);
    tone_off();           // at 10 ms, where the delay ended, though the host woke at 15
    (void)key_pressed();  // the program looks at its input in silence
    host.advance_ms(30);  // and works on
    tone_on(523);         // now: the clock's own time
    wait_ms(10);
    tone_off();
    (void)key_pressed();
    const auto& changes = host.speaker_changes();
    ASSERT_EQ(changes.size(), 4U);
    EXPECT_EQ(changes[1], (pc::SpeakerChange{10'000, 0}));
    EXPECT_GE(changes[2].time_us, 15'000U + 30'000U);
    EXPECT_EQ(changes[3].time_us - changes[2].time_us, 10'000U);
}

}  // namespace
}  // namespace nb
