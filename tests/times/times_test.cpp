// The player's times from games on the script host: a row for each hit, timed by the fake
// clock, written to a real file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kept_game.hpp"

namespace nb::test {
namespace {

TEST_F(KeptGame, EachHitIsARowAndATurnEndedByEscapeIsNone) {
    // Turn 1: a wrong cell and a cell's frame buzz, then the hit.
    click_wrong_cell_at(100);
    click_at(300, 0, 5);
    click_target_at(1015);
    type_at(5000, "y\r");
    // Turn 2, from 5.00 s: a hit at once, timed to the microsecond of its press.
    click_target_at(5432.5);
    type_at(8000, "Y\r");
    // Turn 3, from 8.00 s: a miss, then Escape.
    click_wrong_cell_at(8100);
    type_at(8400, "\x1b");
    ASSERT_EQ(play(), 0);
    EXPECT_EQ(file->error(), "");
    ASSERT_EQ(targets.size(), 2U);
    EXPECT_EQ(lines_of(path),
              (std::vector<std::string>{
                  HEADER,
                  "1998-04-14T10:00:00,1," + std::to_string(targets[0]) + ",1.01,1015.000,2",
                  "1998-04-14T10:00:05,2," + std::to_string(targets[1]) + ",0.43,432.500,0",
              }));
    // The game's own best-time box at each question.
    EXPECT_EQ(best_at_questions, (std::vector<std::string>{"1.01", "0.43"}));
}

TEST_F(KeptGame, AHitWhoseTuneEscapeCutsShortKeepsItsRow) {
    click_target_at(1015);
    type_at(1500, "\x1b");  // while the tune plays: the game ends without the question
    ASSERT_EQ(play(), 0);
    EXPECT_TRUE(best_at_questions.empty());
    ASSERT_EQ(targets.size(), 1U);
    EXPECT_EQ(lines_of(path),
              (std::vector<std::string>{
                  HEADER,
                  "1998-04-14T10:00:00,1," + std::to_string(targets[0]) + ",1.01,1015.000,0",
              }));
}

TEST_F(KeptGame, ARunAddsItsRowsBelowThoseOfTheLastUnderOneHeader) {
    {
        std::ofstream earlier(path);
        earlier << HEADER << "\n1998-04-13T22:00:00,1,7,0.80,801.250,0\n";
    }
    click_target_at(1015);
    type_at(1500, "\x1b");
    ASSERT_EQ(play(), 0);
    const std::vector<std::string> lines = lines_of(path);
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], HEADER);
    EXPECT_EQ(lines[1], "1998-04-13T22:00:00,1,7,0.80,801.250,0");
    EXPECT_EQ(lines[2].substr(0, 22), "1998-04-14T10:00:00,1,");
}

// A name with characters beyond ASCII is the file of that name (on Windows, of its UTF-16 name).
TEST_F(KeptGame, AFileNamedBeyondAsciiIsWrittenByItsName) {
    path = temp_path("temps-\xC3\xA9t\xC3\xA9-\xE2\x86\x90.csv");
    click_target_at(1015);
    type_at(1500, "\x1b");
    ASSERT_EQ(play(), 0);
    file.reset();
    const std::vector<std::string> lines = lines_of(path);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], HEADER);
}

// Games started together on a new (or empty) file: the header is written once, above every row.
TEST(TimesFile, GamesStartingTogetherWriteOneHeader) {
    constexpr int GAMES = 12;
    for (int round = 0; round < 40; ++round) {
        const std::string path = temp_path("together-" + std::to_string(round) + ".csv");
        std::filesystem::remove(file_named(path));
        if (round % 2 == 1) std::ofstream{path};  // there, but empty
        std::atomic<int> ready = 0;
        std::vector<std::thread> games;
        for (int g = 0; g < GAMES; ++g) {
            games.emplace_back([&] {
                ++ready;
                while (ready < GAMES) std::this_thread::yield();
                std::string error;
                const auto file = times::TimesFile::open(path, error);
                ASSERT_TRUE(file) << error;
                file->write({});
            });
        }
        for (std::thread& t : games) t.join();
        const std::vector<std::string> lines = lines_of(path);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(lines.size(), GAMES + 1U);
        EXPECT_EQ(lines[0], HEADER);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), HEADER), 1);
        std::filesystem::remove(file_named(path));
    }
}

}  // namespace
}  // namespace nb::test
