// The emulated PC's own bookkeeping that hosts rely on: the host's own screen and its journal,
// and the speaker's timeline.
#include <gtest/gtest.h>

#include "devices/console.hpp"
#include "hosts/script/script_host.hpp"
#include "pc/machine.hpp"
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

TEST_F(SpeakerTimeline, NotesAndGapsFollowEachOtherWithoutLoss) {
    host.advance_ms(5);
    tone_on(440);
    wait_ms(150);
    tone_off();
    wait_ms(20);
    tone_on(523);
    wait_ms(10);
    tone_off();
    const auto& changes = host.speaker_changes();
    (void)key_pressed();  // a sync hands the last change over
    ASSERT_EQ(changes.size(), 4U);
    EXPECT_EQ(changes[0], (pc::SpeakerChange{5000, 440}));
    EXPECT_EQ(changes[1], (pc::SpeakerChange{155000, 0}));
    EXPECT_EQ(changes[2], (pc::SpeakerChange{175000, 523}));
    EXPECT_EQ(changes[3], (pc::SpeakerChange{185000, 0}));
}

TEST_F(SpeakerTimeline, TimeSpentAfterADelayCountsFromNow) {
    tone_on(440);
    wait_ms(10);
    host.advance_ms(30);  // the program did other work
    tone_off();
    (void)key_pressed();
    ASSERT_EQ(host.tones().size(), 1U);
    EXPECT_DOUBLE_EQ(host.tones()[0].length_ms, 40);
}

}  // namespace
}  // namespace nb
