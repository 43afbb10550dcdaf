#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/mouse_video.hpp"
#include "game/board.hpp"
#include "game/chance.hpp"
#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "support/screen.hpp"

namespace nb {
namespace {

using host::ScriptHost;

struct Screen {
    std::string text;
    std::string attrs;
    std::vector<int> board;
};

// A whole run: start-up, three turns (a hit, a miss and a hit, then Escape) and the farewell.
// Every draw gives 0, so the target is always 0 and every exchange of the shuffle is with the
// first cell.
TEST(WholeRun, StartUpThreeTurnsAndFarewell) {
    ScriptHost h;
    h.set_start_screen(3, {"C:\\GAMES>numblitz"}, 0x07, 17, 0);
    h.set_time_of_day(10, 0, 0, 0);
    set_random_source([] { return 0.0; });
    std::vector<Screen> questions;
    h.on_sync = [&questions](ScriptHost& s, pc::SyncReason why) {
        if (why != pc::SyncReason::key_wait) return;
        const auto& v = s.pc().video();
        questions.push_back({test::screen_text(v),
                             test::screen_attrs(v, test::game_legend(), 1, 25),
                             test::shown_board(v)});
    };
    auto click_target_at = [&h](double ms) {
        h.at_ms(ms, [](ScriptHost& s) {
            const auto& v = s.pc().video();
            const auto [column, row] = test::cell_showing(v, test::shown_target(v));
            s.click_at(column, row);
        });
    };
    click_target_at(1015);
    h.at_ms(10000, [](ScriptHost& s) { s.type("y\r"); });
    h.at_ms(10505, [](ScriptHost& s) { s.click_at(0, 5); });  // the frame of cell 1
    click_target_at(12005);
    h.at_ms(20000, [](ScriptHost& s) { s.type("Y\r"); });
    h.at_ms(21000, [](ScriptHost& s) { s.type("\x1b"); });

    EXPECT_EQ(h.run(), 0);
    set_random_source(nullptr);

    ASSERT_EQ(questions.size(), 2U);
    // clang-format off
    const std::string cells = "║    ║║    ║║    ║║    ║";
    const std::string top = "╔════╗╔════╗╔════╗╔════╗";
    const std::string bottom = "╚════╝╚════╝╚════╝╚════╝";
    const std::string gap = "     ";
    EXPECT_EQ(questions[0].text,
              "╔══════════════════════════════════════╗\n"
              "║NUMBLITZ, by Team Blitz, 14-Apr-98    ║\n"
              "╚══════════════════════════════════════╝\n"
              "                              Target:   \n" +
              top + gap + "╔═════════╗\n" +
              cells + gap + "║         ║\n" +
              "║ 15 ║║ 0  ║║ 1  ║║ 2  ║" + gap + "║   0     ║\n" +
              cells + gap + "║         ║\n" +
              bottom + gap + "╚═════════╝\n" +
              top + gap + " Time:     \n" +
              cells + gap + "╔═════════╗\n" +
              "║ 3  ║║ 4  ║║ 5  ║║ 6  ║" + gap + "║1.00     ║\n" +
              cells + gap + "╚═════════╝\n" +
              bottom + gap + " Best time:\n" +
              top + gap + "╔═════════╗\n" +
              cells + gap + "║1.01     ║\n" +
              "║ 7  ║║ 8  ║║ 9  ║║ 10 ║" + gap + "╚═════════╝\n" +
              cells + gap + " Again:    \n" +
              bottom + gap + "╔═════════╗\n" +
              top + gap + "║y/n?     ║\n" +
              cells + gap + "║         ║\n" +
              "║ 11 ║║ 12 ║║ 13 ║║ 14 ║" + gap + "╚═════════╝\n" +
              cells + "                \n" +
              bottom + "                \n" +
              "                                        \n");
    // clang-format on
    // The colours are those of the freshly drawn game screen: every interior was cleared in its
    // own colours before it was written.
    {
        test::GameScreen fresh;
        draw_board();
        draw_title();
        const std::string drawn = test::screen_attrs(fresh.video(), test::game_legend(), 1, 25);
        EXPECT_EQ(questions[0].attrs, drawn);
        EXPECT_EQ(questions[1].attrs, drawn);
    }
    // The second shuffle starts from the order the first one left.
    EXPECT_EQ(questions[1].board,
              (std::vector<int>{14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // 2.00 s did not beat the best time.
    EXPECT_EQ(test::row_text_of(questions[1].text, 16), "║    ║║    ║║    ║║    ║     ║1.01     ║");
    EXPECT_EQ(test::row_text_of(questions[1].text, 12), "║ 2  ║║ 3  ║║ 4  ║║ 5  ║     ║2.00     ║");

    // The tune, the buzz and the tune again.
    std::vector<std::uint16_t> hz;
    for (const host::Tone& t : h.tones()) hz.push_back(t.hz);
    EXPECT_EQ(hz, (std::vector<std::uint16_t>{261, 329, 392, 440, 466, 440, 392, 293, 370, 440,
                                              493, 523, 493, 440, 523, 261, 261, 329, 392, 440,
                                              466, 440, 392, 293, 370, 440, 493, 523, 493, 440}));
    EXPECT_NEAR(h.tones()[0].start_ms, 1015, 2);
    EXPECT_NEAR(h.tones()[14].start_ms, 10505, 2);
    EXPECT_NEAR(h.tones()[16].start_ms, 12005, 2);

    // Back in 80 columns: the screen as found, and the farewell below its cursor.
    const auto& v = h.pc().video();
    EXPECT_EQ(v.columns(), 80);
    EXPECT_EQ(test::row_text(v, 1), "C:\\GAMES>numblitz");
    EXPECT_EQ(test::row_text(v, 2),
              "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98");
    EXPECT_EQ(test::row_text(v, 4),
              "Contact: please report bugs and ideas on the NUMBLITZ project's issue tracker");
    EXPECT_EQ(test::row_text(v, 5), "");
    EXPECT_EQ(test::row_text(v, 6),
              " Bye, bye ...  DATE: Tue 14-April-1998 10:00:21   ELAPSED: 00:00:21.00");
    EXPECT_EQ(v.cursor_row(), 6);
    EXPECT_TRUE(v.blink());
    EXPECT_TRUE(v.cursor_visible());
}

}  // namespace
}  // namespace nb
