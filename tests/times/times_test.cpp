// The player's times from games on the script host: a row for each hit, timed by the fake
// clock, written to a real file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "times/times_file.hpp"
#include "times/turn_times.hpp"
#include "windows/window_table.hpp"

namespace nb {
namespace {

using host::ScriptHost;

const std::string HEADER = "began,turn,target,shown_s,exact_ms,wrong_presses";

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("numblitz-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A game on the script host whose times go to a file. The clock starts at 10:00:00.00 on
// Tuesday 14 April 1998 and moves on 1 ms at each poll and as the program waits. The first turn
// starts at 0, each later one when its answer is typed; a click is timed by its own time, not
// by when the pass after it read the clock (a ms or two later).
class KeptGame : public ::testing::Test {
  protected:
    void SetUp() override {
        h.set_time_of_day(10, 0, 0, 0);
        h.on_sync = [this](ScriptHost& s, pc::SyncReason why) {
            if (why == pc::SyncReason::key_wait) {
                best_at_questions.push_back(test::window_line(s.pc().video(), WIN_BEST, 1));
            }
        };
        std::remove(path.c_str());
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Plays the script with the times kept in `path`; the exit code.
    int play() {
        std::string error;
        file = times::TimesFile::open(path, error);
        EXPECT_TRUE(file) << error;
        if (!file) return -1;
        const times::TimesKept kept(h.session(), h, file.get());
        const int exit_code = h.run();
        return exit_code;
    }

    void click_target_at(double ms) {
        h.at_ms(ms, [this](ScriptHost& s) {
            const int target = test::shown_target(s.pc().video());
            targets.push_back(target);
            const auto [column, row] = test::cell_showing(s.pc().video(), target);
            s.click_at(column, row);
        });
    }
    void click_wrong_cell_at(double ms) {
        h.at_ms(ms, [](ScriptHost& s) {
            const int target = test::shown_target(s.pc().video());
            const auto [column, row] = test::cell_showing(s.pc().video(), target == 0 ? 1 : 0);
            s.click_at(column, row);
        });
    }
    void click_at(double ms, int column, int row) {
        h.at_ms(ms, [column, row](ScriptHost& s) { s.click_at(column, row); });
    }
    void type_at(double ms, const Text& keys) {
        h.at_ms(ms, [keys](ScriptHost& s) { s.type(keys); });
    }

    std::string path = temp_path("times.csv");
    ScriptHost h;
    std::unique_ptr<times::TimesFile> file;
    std::vector<int> targets;  // the target of each turn a click hit
    std::vector<std::string> best_at_questions;
};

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

TEST(TimesFile, OneThatCannotBeOpenedOrWrittenSaysWhy) {
    const std::string folder = temp_path("times-folder");
    std::filesystem::create_directory(folder);
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {
             Case{"/dev/full", "a device, not a regular file"},
             Case{folder, "a directory, not a regular file"},
             Case{folder + "/missing/t.csv", "No such file or directory"},
         }) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(times::TimesFile::open(c.path, error), nullptr);
        EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason);
    }
    std::filesystem::remove_all(folder);
}

// What the name stands for may change between the look at the options and the open: a FIFO
// is still refused then, at once, without waiting for a reader.
TEST(TimesFile, AFifoIsRefusedWithoutWaitingForAReader) {
    const std::string fifo = temp_path("times-fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_EQ(times::TimesFile::open(fifo, error), nullptr);
    EXPECT_EQ(error, "cannot write " + fifo + ": a FIFO, not a regular file");
    std::remove(fifo.c_str());
}

// Games started together on a new (or empty) file: the header is written once, above every row.
TEST(TimesFile, GamesStartingTogetherWriteOneHeader) {
    constexpr int GAMES = 12;
    for (int round = 0; round < 40; ++round) {
        const std::string path = temp_path("together-" + std::to_string(round) + ".csv");
        std::remove(path.c_str());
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
        std::remove(path.c_str());
    }
}

// A file size limit reached at the first hit: the write fails, the game plays on, and the file
// keeps what it had.
TEST_F(KeptGame, AWriteThatFailsAtAHitIsKeptAsTheError) {
    const std::string earlier = HEADER + "\n1998-04-13T22:00:00,1,7,0.80,801.250,0\n";
    {
        std::ofstream out(path);
        out << earlier;
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = earlier.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    click_target_at(1015);
    type_at(5000, "y\r");
    click_target_at(5500);
    type_at(9000, "n\r");
    const int exit_code = play();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(best_at_questions.size(), 2U);
    EXPECT_EQ(file->error(), "cannot write " + path + ": File too large");
    std::ifstream in(path);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), earlier);
}

}  // namespace
}  // namespace nb
