// A game on the script host whose times go to a real file, for the times' suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/game_screen.hpp"
#include "times/times_file.hpp"
#include "times/turn_times.hpp"
#include "windows/window_table.hpp"

namespace nb::test {

using host::ScriptHost;

inline const std::string HEADER = "began,turn,target,shown_s,exact_ms,wrong_presses";

// A file of the test's own in the temporary folder, by its UTF-8 name.
inline std::string temp_path(const std::string& name) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("numblitz-" + std::to_string(std::random_device()()) + "-" + test + "-" + name);
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// The file of a UTF-8 name, as the system names it.
inline std::filesystem::path file_named(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(file_named(path));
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
                best_at_questions.push_back(window_line(s.pc().video(), WIN_BEST, 1));
            }
        };
        std::filesystem::remove(file_named(path));
    }
    // Closed first: Windows removes no file that is open.
    void TearDown() override {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(file_named(path), ignored);
    }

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
            const int target = shown_target(s.pc().video());
            targets.push_back(target);
            const auto [column, row] = cell_showing(s.pc().video(), target);
            s.click_at(column, row);
        });
    }
    void click_wrong_cell_at(double ms) {
        h.at_ms(ms, [](ScriptHost& s) {
            const int target = shown_target(s.pc().video());
            const auto [column, row] = cell_showing(s.pc().video(), target == 0 ? 1 : 0);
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

}  // namespace nb::test
