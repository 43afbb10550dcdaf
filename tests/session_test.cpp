// The session's rules as a player meets them, played on the script host: what a press means
// while the program polls, while it is busy and while a button is held, and how passes follow
// each other.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"
#include "windows/window_table.hpp"

namespace nb {
namespace {

using host::ScriptHost;
using host::Tone;

constexpr std::size_t JINGLE_NOTES = 14;
// The buzz's first note; the tune has the same note, but 150 ms long.
constexpr std::uint16_t BUZZ_HIGH_HZ = 523;
bool is_buzz(const Tone& t) {
    return t.hz == BUZZ_HIGH_HZ && t.length_ms < 100;
}

// What the game showed each time it asked "y/n?".
struct Asked {
    std::string best;
    double at_ms;
};

// Everything a player does, at times of the script's clock, in a game on the script host; the
// clock starts at 10:00:00.00.
class Presses : public ::testing::Test {
  public:
    void SetUp() override {
        h.set_time_of_day(10, 0, 0, 0);
        h.on_sync = [this](ScriptHost& s, pc::SyncReason why) {
            if (why != pc::SyncReason::key_wait) return;
            const std::string best = test::window_line(s.pc().video(), WIN_BEST, 1);
            // The prompt waits once for each key of an answer: one question, one entry.
            if (asked.empty() || s.now_ms() - asked.back().at_ms > 50) {
                asked.push_back({best, s.now_ms()});
            }
        };
    }

    static std::pair<int, int> target_cell(const pc::VideoAdapter& v) {
        return test::cell_showing(v, test::shown_target(v));
    }
    static std::pair<int, int> wrong_cell(const pc::VideoAdapter& v) {
        const int target = test::shown_target(v);
        return test::cell_showing(v, target == 0 ? 1 : 0);
    }
    void at(double ms, std::function<void(ScriptHost&)> action) { h.at_ms(ms, std::move(action)); }
    void click_target_at(double ms) {
        at(ms, [](ScriptHost& s) {
            const auto [c, r] = target_cell(s.pc().video());
            s.click_at(c, r);
        });
    }
    void type_at(double ms, const Text& keys) {
        at(ms, [keys](ScriptHost& s) { s.type(keys); });
    }

    std::size_t buzzes() {
        std::size_t n = 0;
        for (const Tone& t : h.tones()) n += is_buzz(t) ? 1U : 0U;
        return n;
    }
    std::size_t jingles() { return (h.tones().size() - buzzes() * 2) / JINGLE_NOTES; }

    ScriptHost h;
    std::vector<Asked> asked;
};

// The hit at 100 ms plays the tune until about 2680 ms; the question follows.
constexpr double TUNE_END_MS = 2700;

struct PressCase {
    const char* name;
    // What the player does after the first hit; the answer "y" comes at 4000 ms and the second
    // turn is left with Escape at 5000 ms.
    std::function<void(Presses&)> after_hit;
    std::size_t buzzes;
    std::size_t hits;
};

class StaleClicks : public Presses, public ::testing::WithParamInterface<PressCase> {};

TEST_P(StaleClicks, NeverBuzzNorWinTheNextTurn) {
    click_target_at(100);
    GetParam().after_hit(*this);
    type_at(4000, "y\r");
    type_at(5000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(buzzes(), GetParam().buzzes);
    EXPECT_EQ(jingles(), GetParam().hits);
    ASSERT_EQ(asked.size(), GetParam().hits);
    EXPECT_NE(asked[0].best, "0.00");
}

INSTANTIATE_TEST_SUITE_P(
    Session, StaleClicks,
    ::testing::Values(
        // The second click of a double-click lands while the hit tune plays.
        PressCase{"double_click_on_the_target",
                  [](Presses& p) {
                      p.at(100.2, [](ScriptHost& s) {
                          const auto [c, r] = Presses::target_cell(s.pc().video());
                          s.click_at(c, r);
                      });
                  },
                  0, 1},
        // A click while the question waits, on every cell in turn: one of them
        // shows the next target, the others do not.
        PressCase{"clicks_at_the_question",
                  [](Presses& p) {
                      for (int cell = 0; cell < 16; ++cell) {
                          p.at(TUNE_END_MS + 100 + cell * 10, [cell](ScriptHost& s) {
                              s.click_at(2 + (cell % 4) * 6, 6 + (cell / 4) * 5);
                          });
                      }
                  },
                  0, 1},
        // Clicks during the tune, anywhere.
        PressCase{"clicks_during_the_tune",
                  [](Presses& p) {
                      for (double at_ms = 500; at_ms < TUNE_END_MS - 100; at_ms += 300) {
                          p.at(at_ms, [](ScriptHost& s) { s.click_at(2, 6); });
                      }
                  },
                  0, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A sound device opens aside while the player looks at the first screen: the session prepares
// the speaker once, right after that screen, well before the first note. The help sounds
// nothing and prepares nothing.
TEST_F(Presses, TheSpeakerIsPreparedOnceRightAfterTheFirstGameScreen) {
    int prepares = 0;
    int target_shown = 0;
    double prepared_ms = -1;
    h.on_prepare = [&](ScriptHost& s) {
        ++prepares;
        target_shown = test::shown_target(s.pc().video());
        prepared_ms = s.now_ms();
    };
    click_target_at(100);
    type_at(4000, "y\r");
    type_at(5000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(prepares, 1);
    EXPECT_NE(target_shown, 0);  // the whole first turn was on the screen
    EXPECT_GE(prepared_ms, 0);
    EXPECT_LT(prepared_ms, 100);  // before the first hit, and its tune
    ASSERT_FALSE(h.tones().empty());
    EXPECT_GE(h.tones().front().start_ms, 100);

    ScriptHost help;
    int help_prepares = 0;
    help.on_prepare = [&](ScriptHost&) { ++help_prepares; };
    EXPECT_EQ(help.run({Text("/?")}), 0);
    EXPECT_EQ(help_prepares, 0);
}

// Without a mouse driver the program stops on the cleared 40-column screen, before any turn:
// nothing will sound, so no sound device is opened (and none can be missed).
TEST_F(Presses, TheStopWithoutAMousePreparesNoSpeaker) {
    int prepares = 0;
    h.on_prepare = [&](ScriptHost&) { ++prepares; };
    h.set_mouse_installed(false);
    EXPECT_EQ(h.run(), 0);
    const pc::VideoAdapter& video = h.pc().video();
    std::string top;
    for (int c = 0; c < video.columns(); ++c) top += static_cast<char>(video.cell(c, 0).ch);
    EXPECT_EQ(top.rfind("hardware/driver not installed", 0), 0U) << top;
    EXPECT_EQ(prepares, 0);
}

TEST_F(Presses, AClickDuringABuzzIsOverBeforeTheProgramLooks) {
    at(100, [](ScriptHost& s) {
        const auto [c, r] = wrong_cell(s.pc().video());
        s.click_at(c, r);
    });
    click_target_at(120);  // the buzz plays from 100 to 160
    type_at(1000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    // The buzz's two notes and nothing else: no hit tune, no second buzz.
    EXPECT_EQ(h.tones().size(), 2U);
    EXPECT_EQ(buzzes(), 1U);
}

TEST_F(Presses, AShortClickWhileThePassesRunIsSeenOnce) {
    at(100, [](ScriptHost& s) {
        const auto [c, r] = wrong_cell(s.pc().video());
        s.click_at(c, r);  // down and up before the next mouse read
    });
    type_at(1000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(buzzes(), 1U);
}

// The tune's end is a delay's end: the key check right after it does not wait, and a click that
// comes there came while the tune played. It is over before the program looks: it neither waits
// out the question for the next turn's first mouse read nor starts that turn's clock.
TEST_F(Presses, AClickAtTheKeyCheckRightAfterTheTuneDoesNotReachTheNextTurn) {
    click_target_at(100);
    bool clicked = false;
    std::string time_in_second_turn;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason why) {
        // No pass runs while the tune plays: the first poll after its first note is the key
        // check of the pass that hit.
        if (!clicked && why == pc::SyncReason::poll && !s.tones().empty()) {
            clicked = true;
            s.click_at(0, 4);  // the first cell's frame: a buzz in any turn
        }
        if (time_in_second_turn.empty() && s.now_ms() >= 4200) {
            time_in_second_turn = test::window_line(s.pc().video(), WIN_TIME, 1);
        }
    };
    type_at(4000, "y\r");
    type_at(5000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(buzzes(), 0U);
    EXPECT_EQ(jingles(), 1U);
    // 200 ms into the turn that began at 4000 ms.
    EXPECT_EQ(time_in_second_turn.rfind("0.", 0), 0U) << time_in_second_turn;
}

// Escape in the tune's last 25 ms is still held by the terminal's decoder (it may yet start a
// sequence) when the pass's key check comes, so the pass finds no key and the question follows;
// the question's keyboard flush then takes it on its way with any other key pressed before the
// question showed. The question neither beeps nor ends: it waits for its answer.
TEST_F(Presses, AnEscapeStillOnItsWayAtTheQuestionsFlushIsDiscarded) {
    click_target_at(100);
    bool typed = false;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason why) {
        // The tune's last delay: the 20 ms gap after its fourteenth note.
        if (!typed && why == pc::SyncReason::delay && s.tones().size() == JINGLE_NOTES &&
            s.pc().speaker().hz() == 0) {
            typed = true;
            s.type_escape_held();
        }
    };
    type_at(4000, "y\r");
    type_at(5000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    ASSERT_TRUE(typed);
    EXPECT_EQ(h.bells(), 0U);
    // The answer y started a second turn, which Escape ended.
    EXPECT_GE(h.now_ms(), 5000);
}

TEST_F(Presses, AButtonHeldAcrossTheAnswerIsJudgedInTheFirstPass) {
    click_target_at(100);
    at(TUNE_END_MS + 100, [](ScriptHost& s) {
        s.mouse_at(0, 0);  // the frame of the first cell: no number there
        s.mouse_buttons(pc::BUTTON_LEFT);
    });
    type_at(4000, "y\r");
    double second_turn_buzz_ms = 0;
    at(4100, [&](ScriptHost& s) {
        for (const Tone& t : s.tones()) {
            if (is_buzz(t) && second_turn_buzz_ms == 0) second_turn_buzz_ms = t.start_ms;
        }
        s.mouse_buttons(0);
    });
    type_at(5000, "\x1b");
    EXPECT_EQ(h.run(), 0);
    // A press on a frame is no hit: the held button buzzes as soon as the turn's passes begin.
    EXPECT_GT(second_turn_buzz_ms, 4000);
    EXPECT_LT(second_turn_buzz_ms, 4030);
}

struct ClickTimingCase {
    const char* name;
    bool second_click;  // another click on the target 10 ms after the first, before the clock
};

class ClickTiming : public Presses, public ::testing::WithParamInterface<ClickTimingCase> {};

TEST_P(ClickTiming, AClickIsTimedWhenItCameNotWhenTheProgramGotRoundToIt) {
    // Each poll takes 30 ms: a press that comes during the mouse read is taken at the key check
    // after it, 30 ms later, and the next pass reads the clock later still.
    h.poll_step_us = 30'000;
    std::optional<std::uint64_t> start_us;
    std::optional<std::uint64_t> press_us;
    std::uint64_t after_press_reading_us = 0;
    std::string best;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason why) {
        if (why == pc::SyncReason::key_wait && best.empty()) {
            best = test::window_line(s.pc().video(), WIN_BEST, 1);
        }
        if (why != pc::SyncReason::poll || s.pc().poll_source() != pc::Machine::PollSource::mouse) {
            return;
        }
        // At the first mouse read the last reading is the turn's start (nothing takes time
        // between the two readings before it).
        if (!start_us) start_us = s.session().last_reading_us();
        if (press_us && after_press_reading_us == 0) {
            after_press_reading_us = s.session().last_reading_us();
        }
        if (!press_us && s.now_us() >= 1'000'000) {
            press_us = s.now_us();
            const std::pair<int, int> cell = target_cell(s.pc().video());
            s.click_at(cell.first, cell.second);
            // Taken at the same key check as the first (the pass takes 30 ms), later: the
            // reading after them gives the first one's time.
            if (GetParam().second_click) {
                s.at_ms(s.now_ms() + 10,
                        [cell](ScriptHost& later) { later.click_at(cell.first, cell.second); });
            }
        }
    };
    type_at(6000, "n\r");
    EXPECT_EQ(h.run(), 0);
    ASSERT_TRUE(start_us && press_us);
    // The reading after the press gives the press's own time; the best time is the turn's
    // length to the press, on the clock's hundredths (the script's clock starts at 10:00:00.00).
    EXPECT_EQ(after_press_reading_us, *press_us);
    const std::int64_t length_cs = static_cast<std::int64_t>(*press_us / 10'000) -
                                   static_cast<std::int64_t>(*start_us / 10'000);
    const std::string expected = std::to_string(length_cs / 100) + "." +
                                 std::to_string(length_cs % 100 / 10) +
                                 std::to_string(length_cs % 10);
    EXPECT_NE(best.find(expected), std::string::npos) << best << " against " << expected;
    // Only that reading: the next ones are the clock's own.
    EXPECT_EQ(h.session().last_reading_us(), h.session().last_taken_us());
}

INSTANTIATE_TEST_SUITE_P(Session, ClickTiming,
                         ::testing::Values(ClickTimingCase{"one_click", false},
                                           ClickTimingCase{"two_clicks_before_a_reading", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- passes

TEST_F(Presses, AHeldButtonOnAWrongCellBuzzesEverySixtyMilliseconds) {
    at(100, [](ScriptHost& s) {
        const auto [c, r] = wrong_cell(s.pc().video());
        s.mouse_at(c, r);
        s.mouse_buttons(pc::BUTTON_LEFT);
    });
    at(700, [](ScriptHost& s) { s.mouse_buttons(0); });
    type_at(1000, "\x1b");
    h.poll_step_us = 0;  // passes cost nothing but their waits
    EXPECT_EQ(h.run(), 0);
    std::vector<double> starts;
    for (const Tone& t : h.tones()) {
        if (is_buzz(t)) starts.push_back(t.start_ms);
    }
    ASSERT_GE(starts.size(), 9U);
    for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_DOUBLE_EQ(starts[i] - starts[i - 1], 60) << i;
    }
}

TEST_F(Presses, PastedTextThenEscapeEndsTheGameAtOnce) {
    type_at(100, Text(10'000, 'a') + "\x1b");
    h.poll_step_us = 0;  // passes cost nothing but their waits
    double ended_ms = 0;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason) { ended_ms = s.now_ms(); };
    EXPECT_EQ(h.run(), 0);
    // A pass reads one key; with keys waiting, none of the passes waits for the clock.
    EXPECT_LT(ended_ms, 100 + 1000);
    EXPECT_GE(h.polls(), 10'000U);
}

TEST_F(Presses, AnIdleTurnWakesOnlyWhenTheTimeBoxCanChange) {
    type_at(1000, "\x1b");
    h.poll_step_us = 0;
    EXPECT_EQ(h.run(), 0);
    // One pass every other hundredth (two polls each: the mouse, the keyboard), when the box
    // is more than a hundredth behind; not one a hundredth, nor thousands.
    EXPECT_GE(h.polls(), 2U * 50);
    EXPECT_LE(h.polls(), 2U * 50 + 10);
}

}  // namespace
}  // namespace nb

namespace nb {
namespace {

struct LeaveCase {
    const char* name;
    std::function<void(Presses&)> play;  // when the player leaves, and what comes before
    std::size_t hits;
};

class Leaving : public Presses, public ::testing::WithParamInterface<LeaveCase> {};

// The player closes the window: the game ends as Escape ends it, with the farewell and exit
// code 0, wherever the game stands: a flush after it, a tune playing, an answer begun with "y"
// (which Escape would finish as another turn) keep nothing going.
TEST_P(Leaving, EndsTheGameAsEscapeWhereverItStands) {
    GetParam().play(*this);
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(jingles(), GetParam().hits);
    EXPECT_EQ(h.pc().video().columns(), 80);
    EXPECT_NE(test::screen_text(h.pc().video()).find(" Bye, bye ...  "), std::string::npos);
}

void leave(ScriptHost& s) {
    s.leave();
}

INSTANTIATE_TEST_SUITE_P(Closed, Leaving,
                         ::testing::Values(LeaveCase{"during_a_turn",
                                                     [](Presses& p) { p.at(200, leave); }, 0},
                                           LeaveCase{"before_the_first_flush",
                                                     [](Presses& p) { p.h.on_prepare = leave; }, 0},
                                           LeaveCase{"during_the_tune",
                                                     [](Presses& p) {
                                                         p.click_target_at(100);
                                                         p.at(1000, leave);
                                                     },
                                                     1},
                                           LeaveCase{"at_the_question",
                                                     [](Presses& p) {
                                                         p.click_target_at(100);
                                                         p.at(TUNE_END_MS + 500, leave);
                                                     },
                                                     1},
                                           LeaveCase{"after_y_at_the_question",
                                                     [](Presses& p) {
                                                         p.click_target_at(100);
                                                         p.type_at(TUNE_END_MS + 300, "y");
                                                         p.at(TUNE_END_MS + 500, leave);
                                                     },
                                                     1},
                                           LeaveCase{"with_keys_typed",
                                                     [](Presses& p) {
                                                         p.at(200, [](ScriptHost& s) {
                                                             s.type("abc");
                                                             leave(s);
                                                         });
                                                     },
                                                     0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace nb
