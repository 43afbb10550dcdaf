#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/chance.hpp"
#include "game/turns.hpp"
#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"
#include "windows/window_table.hpp"

namespace nb {
namespace {

using host::ScriptHost;
using host::Tone;

const std::vector<std::uint16_t> JINGLE_HZ{261, 329, 392, 440, 466, 440, 392,
                                           293, 370, 440, 493, 523, 493, 440};
const std::vector<std::uint16_t> BUZZ_HZ{523, 261};

std::vector<std::uint16_t> frequencies(const std::vector<Tone>& tones) {
    std::vector<std::uint16_t> hz;
    for (const Tone& t : tones) hz.push_back(t.hz);
    return hz;
}

std::vector<std::uint16_t> repeated(std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// What the game screen showed when the program waited for the answer to a question.
struct Question {
    std::string screen;
    std::string best;
    std::string time;
    std::string again;
    double at_ms;
};

// Plays on the script host with actions at chosen times of the fake clock. The clock starts at
// 10:00:00.00 and moves on 1 ms at each poll; a polling pass reads the clock, then the mouse
// (one poll), then the keyboard (another), so five passes go by in a hundredth. An action at
// t + 5 ms is seen in a pass whose clock reading is in the hundredth that begins at t.
class Play : public ::testing::Test {
  protected:
    void SetUp() override {
        h.set_time_of_day(10, 0, 0, 0);
        h.on_sync = [this](ScriptHost& s, pc::SyncReason why) {
            if (why != pc::SyncReason::key_wait) return;
            const auto& v = s.pc().video();
            questions.push_back({test::screen_text(v), test::window_line(v, WIN_BEST, 1),
                                 test::window_line(v, WIN_TIME, 1),
                                 test::window_line(v, WIN_AGAIN, 1), s.now_ms()});
        };
    }
    void TearDown() override { set_random_source(nullptr); }

    const pc::VideoAdapter& video() { return h.pc().video(); }

    void click_target_at(double ms) {
        h.at_ms(ms, [](ScriptHost& s) {
            const auto [column, row] =
                test::cell_showing(s.pc().video(), test::shown_target(s.pc().video()));
            s.click_at(column, row);
        });
    }
    void type_at(double ms, const Text& keys) {
        h.at_ms(ms, [keys](ScriptHost& s) { s.type(keys); });
    }
    // Escape at a time; the flag tells whether the game was still running to take it.
    std::shared_ptr<bool> escape_at(double ms) {
        auto taken = std::make_shared<bool>(false);
        h.at_ms(ms, [taken](ScriptHost& s) {
            *taken = true;
            s.type("\x1b");
        });
        return taken;
    }
    // The screen cell of a grid cell that does not show the target.
    static std::pair<int, int> wrong_cell(const pc::VideoAdapter& v) {
        const int target = test::shown_target(v);
        return test::cell_showing(v, target == 0 ? 1 : 0);
    }

    ScriptHost h;
    std::vector<Question> questions;
};

TEST_F(Play, HitSetsTheBestTimePlaysTheTuneAndAsks) {
    std::string best_before_hit = "?";
    h.at_ms(500, [&](ScriptHost& s) {
        best_before_hit = test::window_line(s.pc().video(), WIN_BEST, 1);
    });
    click_target_at(1015);
    type_at(10000, "n\r");
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(best_before_hit, "");
    ASSERT_EQ(questions.size(), 1U);
    // The hit is timed at the pass's clock reading, 1.01 s; the time box was last refreshed at
    // 1.00 and is not rewritten on a hit.
    EXPECT_EQ(questions[0].best, "1.01");
    EXPECT_EQ(questions[0].time, "1.00");
    EXPECT_EQ(questions[0].again, "y/n?");
    EXPECT_EQ(frequencies(h.tones()), JINGLE_HZ);
    EXPECT_NEAR(h.tones().front().start_ms, 1015, 1);
    // The question comes when the tune is over.
    EXPECT_NEAR(questions[0].at_ms, h.tones().front().start_ms + 2580, 3);
}

struct AnswerCase {
    const char* name;
    Text typed;
    bool another_turn;
};

class Answers : public Play, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, OnlyYOrCapitalYPlaysAgain) {
    click_target_at(105);
    type_at(5000, GetParam().typed);
    const auto second_turn = escape_at(6000);
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_EQ(*second_turn, GetParam().another_turn);
    EXPECT_EQ(frequencies(h.tones()), JINGLE_HZ);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, Answers,
    ::testing::Values(AnswerCase{"y", "y\r", true}, AnswerCase{"capital_y", "Y\r", true},
                      AnswerCase{"y_then_escape", "y\x1b", true}, AnswerCase{"empty", "\r", false},
                      AnswerCase{"n", "n\r", false}, AnswerCase{"yes", "yes\r", false},
                      AnswerCase{"blank_then_y", " y\r", false}, AnswerCase{"yy", "yy\r", false},
                      AnswerCase{"escape", "\x1b", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct MissCase {
    const char* name;
    int column;  // 0-based screen cell; -1: a grid cell that does not show the target
    int row;
};

class Misses : public Play, public ::testing::WithParamInterface<MissCase> {};

TEST_P(Misses, LeftClickOutsideTheTargetCellBuzzes) {
    const MissCase c = GetParam();
    h.at_ms(100, [c](ScriptHost& s) {
        const auto [column, row] =
            c.column < 0 ? wrong_cell(s.pc().video()) : std::pair<int, int>{c.column, c.row};
        s.click_at(column, row);
    });
    const auto escaped = escape_at(500);
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(*escaped);
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(h.tones().size(), 2U);
    EXPECT_EQ(frequencies(h.tones()), BUZZ_HZ);
    EXPECT_EQ(h.tones()[0].length_ms, 10);
    EXPECT_EQ(h.tones()[1].length_ms, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Places, Misses,
    ::testing::Values(MissCase{"wrong_cell", -1, 0}, MissCase{"cell_frame", 0, 5},
                      MissCase{"between_two_cells", 5, 6}, MissCase{"gap_right_of_grid", 26, 10},
                      MissCase{"target_box", 34, 6}, MissCase{"time_box", 34, 11},
                      MissCase{"label", 31, 3}, MissCase{"title_bar", 10, 1},
                      MissCase{"bottom_row", 10, 24}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class OtherButtons : public Play, public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(OtherButtons, DoNothingEvenOnTheTarget) {
    const std::uint16_t buttons = GetParam();
    h.at_ms(100, [buttons](ScriptHost& s) {
        const auto& v = s.pc().video();
        const auto [column, row] = test::cell_showing(v, test::shown_target(v));
        s.mouse_at(column, row);
        s.mouse_buttons(buttons);
    });
    const auto escaped = escape_at(500);
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(*escaped);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(h.tones().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, OtherButtons,
                         ::testing::Values(pc::BUTTON_RIGHT, pc::BUTTON_LEFT | pc::BUTTON_RIGHT,
                                           pc::BUTTON_MIDDLE, pc::BUTTON_LEFT | pc::BUTTON_MIDDLE));

TEST_F(Play, HeldButtonBuzzesEveryPassUntilThePointerReachesTheTarget) {
    h.at_ms(100, [](ScriptHost& s) {
        const auto [column, row] = wrong_cell(s.pc().video());
        s.mouse_at(column, row);
        s.mouse_buttons(pc::BUTTON_LEFT);
    });
    h.at_ms(500, [](ScriptHost& s) {
        const auto& v = s.pc().video();
        const auto [column, row] = test::cell_showing(v, test::shown_target(v));
        s.mouse_at(column, row);  // the button is still down
    });
    type_at(10000, "n\r");
    EXPECT_EQ(h.run(), 0);
    ASSERT_EQ(questions.size(), 1U);
    const std::vector<Tone>& tones = h.tones();
    ASSERT_GE(tones.size(), JINGLE_HZ.size() + 12);
    const std::size_t buzz_tones = tones.size() - JINGLE_HZ.size();
    ASSERT_EQ(buzz_tones % 2, 0U);
    for (std::size_t i = 0; i < buzz_tones; ++i) {
        EXPECT_EQ(tones[i].hz, BUZZ_HZ[i % 2]) << i;
        if (i % 2 == 0) {
            EXPECT_LT(tones[i].start_ms, 500) << i;
        }
    }
    // One buzz after another, each in its own pass, from the press on: a pass that buzzed has
    // had its wait, so the next follows at once (the script's passes cost 2 ms).
    EXPECT_NEAR(tones[0].start_ms, 100, 2);
    for (std::size_t i = 2; i < buzz_tones; i += 2) {
        EXPECT_NEAR(tones[i].start_ms - tones[i - 2].start_ms, 60, 2) << i;
    }
    const std::vector<std::uint16_t> hz = frequencies(tones);
    EXPECT_EQ(
        std::vector<std::uint16_t>(hz.begin() + static_cast<std::ptrdiff_t>(buzz_tones), hz.end()),
        JINGLE_HZ);
    EXPECT_LT(tones[buzz_tones].start_ms, 500 + 65);
}

TEST_F(Play, EscapeWhilePollingEndsTheGameWithoutAQuestion) {
    const auto escaped = escape_at(200);
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(*escaped);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(h.tones().empty());
}

struct TuneKeysCase {
    const char* name;
    Text typed;
    bool asked;
};

class KeysDuringTheTune : public Play, public ::testing::WithParamInterface<TuneKeysCase> {};

TEST_P(KeysDuringTheTune, FirstIsReadAfterItTheRestFlushedAtTheQuestion) {
    click_target_at(100);
    type_at(1000, GetParam().typed);  // the tune plays from 100 to 2680
    type_at(5000, "\r");              // an empty answer, unless a held-over "y" slipped in
    const auto second_turn = escape_at(6000);
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(questions.size(), GetParam().asked ? 1U : 0U);
    EXPECT_FALSE(*second_turn);
    EXPECT_EQ(frequencies(h.tones()), JINGLE_HZ);
}

INSTANTIATE_TEST_SUITE_P(Typed, KeysDuringTheTune,
                         ::testing::Values(TuneKeysCase{"escape_ends", "\x1b", false},
                                           TuneKeysCase{"other_dropped", "a", true},
                                           TuneKeysCase{"rest_flushed", "ay", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Play, TimeBoxIsRewrittenWhenMoreThanAHundredthBehind) {
    std::vector<std::string> shown;
    h.on_sync = [&shown](ScriptHost& s, pc::SyncReason why) {
        if (why != pc::SyncReason::poll) return;
        const std::string now = test::window_line(s.pc().video(), WIN_TIME, 1);
        if (shown.empty() || shown.back() != now) shown.push_back(now);
    };
    escape_at(101);
    EXPECT_EQ(h.run(), 0);
    // Clock readings go up in hundredths; one hundredth off is not enough.
    EXPECT_EQ(shown, (std::vector<std::string>{"", "0.02", "0.04", "0.06", "0.08", "0.10"}));
}

TEST_F(Play, TurnAcrossMidnight) {
    h.set_time_of_day(23, 59, 59, 50);
    click_target_at(1205);  // 00:00:00.70
    type_at(10000, "n\r");
    EXPECT_EQ(h.run(), 0);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].best, "1.20");
}

TEST_F(Play, LongTurnShowsTwoDecimals) {
    click_target_at(61705);
    type_at(70000, "n\r");
    EXPECT_EQ(h.run(), 0);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0].best, "61.70");
}

TEST_F(Play, BestTimeIsKeptAcrossTurnsAndRewrittenOnEveryHit) {
    click_target_at(1015);  // 1.01 s
    type_at(10000, "y\r");  // turn 2 starts at 10:00:10.00
    std::string time_at_turn_two = "?";
    h.at_ms(10001, [&](ScriptHost& s) {
        time_at_turn_two = test::window_line(s.pc().video(), WIN_TIME, 1);
        // Spoil the best-time box on the screen: a hit that does not beat the best rewrites it.
        for (int column = 30; column < 39; ++column)
            s.pc().video().set_cell(column, 15, {'X', 0x1E});
    });
    click_target_at(12005);  // 2.00 s
    type_at(20000, "y\r");
    click_target_at(20505);  // 0.50 s
    type_at(30000, "n\r");
    EXPECT_EQ(h.run(), 0);
    // Until the new turn's first refresh the time box shows the last turn's time.
    EXPECT_EQ(time_at_turn_two, "1.00");
    ASSERT_EQ(questions.size(), 3U);
    EXPECT_EQ(questions[0].best, "1.01");
    EXPECT_EQ(questions[1].best, "1.01");
    EXPECT_EQ(questions[1].time, "2.00");
    EXPECT_EQ(questions[2].best, "0.50");
    EXPECT_EQ(frequencies(h.tones()), repeated({JINGLE_HZ, JINGLE_HZ, JINGLE_HZ}));
}

TEST_F(Play, EachTurnDrawsTheTargetThenSixteenForTheShuffle) {
    int draws = 0;
    set_random_source([&draws] {
        ++draws;
        // The target from 0.5 (8), then every exchange with position 1.
        return draws % 17 == 1 ? 0.5 : 0.0;
    });
    std::vector<int> board_at_question;
    int target_at_question = -1;
    int draws_at_question = 0;
    h.on_sync = [&](ScriptHost& s, pc::SyncReason why) {
        if (why != pc::SyncReason::key_wait || draws_at_question != 0) return;
        board_at_question = test::shown_board(s.pc().video());
        target_at_question = test::shown_target(s.pc().video());
        draws_at_question = draws;
    };
    click_target_at(100);
    type_at(5000, "y\r");
    escape_at(6000);
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(draws_at_question, 17);
    EXPECT_EQ(draws, 34);
    EXPECT_EQ(target_at_question, 8);
    EXPECT_EQ(board_at_question,
              (std::vector<int>{15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

TEST_F(Play, ClockSeedsTheGenerator) {
    auto first_board = [](int hundredths) {
        ScriptHost s;
        s.set_time_of_day(10, 0, 0, hundredths);
        std::vector<int> seen;
        s.at_ms(10, [&seen](ScriptHost& host) {
            seen = test::shown_board(host.pc().video());
            seen.push_back(test::shown_target(host.pc().video()));
            host.type("\x1b");
        });
        EXPECT_EQ(s.run(), 0);
        return seen;
    };
    const std::vector<int> a = first_board(0);
    ASSERT_EQ(a.size(), 17U);
    EXPECT_EQ(first_board(0), a);
    EXPECT_NE(first_board(1), a);
    std::vector<int> cells(a.begin(), a.end() - 1);
    std::sort(cells.begin(), cells.end());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cells[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace nb
