// --times=FILE with the binary in a pseudo-terminal: a row for each hit, checked against what
// the game showed; a killed run keeps its rows; a file that cannot be written says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game_picture.hpp"
#include "pty_terminal.hpp"
#include "support/farewell.hpp"

namespace nb::test {
namespace {

using namespace std::chrono_literals;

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

struct Row {
    std::string began;
    int turn = 0;
    int target = 0;
    int shown_hundredths = 0;
    double exact_ms = 0;
    int wrong_presses = 0;
};

// A row's line split at its commas; turn 0 when it is not a row.
Row row_of(const std::string& line) {
    static const std::regex form(
        R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d),(\d+),(\d+),(\d+)\.(\d\d),(\d+\.\d{3}),(\d+)$)");
    std::smatch m;
    Row r;
    if (!std::regex_match(line, m, form)) return r;
    r.began = m[1];
    r.turn = std::stoi(m[2]);
    r.target = std::stoi(m[3]);
    r.shown_hundredths = std::stoi(m[4]) * 100 + std::stoi(m[5]);
    r.exact_ms = std::stod(m[6]);
    r.wrong_presses = std::stoi(m[7]);
    return r;
}

// The game on an 80 x 24 terminal with its times kept in a file of its own.
class TimesGame : public ::testing::Test {
  protected:
    void SetUp() override { std::remove(path.c_str()); }
    void TearDown() override { std::remove(path.c_str()); }

    bool start(const std::vector<std::string>& extra = {}) {
        t.print("$ numblitz\r\n");
        std::vector<std::string> args{"--no-sound", "--times=" + path};
        args.insert(args.end(), extra.begin(), extra.end());
        t.start(args, {{"LANG", "C.UTF-8"}});
        return t.wait_for([&] {
            return t.exited() || t.row_text(3).find("Target:") != std::string::npos;
        }) && !t.exited();
    }
    // Waits for a turn to show; its target and the cell that shows it (0: none in time).
    int target_cell(int& target) {
        int found = 0;
        t.wait_for([&] {
            const auto want = shown_target(t);
            if (!want) return false;
            for (int cell = 1; cell <= 16; ++cell) {
                if (number_in(t, cell) == want) found = cell;
            }
            target = *want;
            return found != 0;
        });
        return found;
    }
    void click_cell(int cell) { t.click((cell_left(cell) + 1) * 2 + 1, cell_top(cell) + 1); }
    // The interior of a box on the right, on a screen row (1-based), trimmed.
    std::string box(int row) const {
        std::string text = pc_text(t, 30, row - 1, 9);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    bool asking() {
        return t.wait_for([&] { return box(20).find("y/n?") != std::string::npos; });
    }
    bool answered() {
        return t.wait_for([&] { return box(20).find("y/n?") == std::string::npos; });
    }

    PtyTerminal t{80, 24};
    std::string path = temp_path("terminal-times.csv");
};

std::string seconds_text(int hundredths) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

TEST_F(TimesGame, EachHitIsARowThatTheBestTimeBoxAgreesWith) {
    ASSERT_TRUE(start()) << t.screen_text();
    std::vector<int> targets;
    std::vector<std::string> best_boxes;
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        int target = -1;
        const int cell = target_cell(target);
        ASSERT_NE(cell, 0) << t.screen_text();
        targets.push_back(target);
        if (turn == 2) {
            click_cell(cell == 1 ? 2 : 1);  // a miss, its buzz over before the hit
            t.wait_for([] { return false; }, 300ms);
        }
        click_cell(cell);
        ASSERT_TRUE(asking()) << t.screen_text();
        best_boxes.push_back(box(16));
        t.send(turn < 3 ? "y\r" : "n\r");
        ASSERT_TRUE(answered()) << t.screen_text();
    }
    ASSERT_EQ(t.wait_exit(), 0) << t.screen_text();
    // The farewell is the game's alone.
    EXPECT_EQ(farewell_fault(t.row_text(6)), "") << t.screen_text();
    EXPECT_EQ(t.row_text(7), "");
    EXPECT_EQ(t.cursor_row(), 7);

    const std::vector<std::string> lines = lines_of(path);
    ASSERT_EQ(lines.size(), 4U) << lines.size();
    EXPECT_EQ(lines[0], HEADER);
    int best = 1 << 30;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(i + 1)]);
        const Row r = row_of(lines[static_cast<std::size_t>(i + 1)]);
        EXPECT_EQ(iso_moment_fault(r.began), "");
        EXPECT_EQ(r.turn, i + 1);
        EXPECT_EQ(r.target, targets[static_cast<std::size_t>(i)]);
        EXPECT_EQ(r.wrong_presses, i == 1 ? 1 : 0);
        best = std::min(best, r.shown_hundredths);
        EXPECT_EQ(seconds_text(best), best_boxes[static_cast<std::size_t>(i)]);
        // The same two clock readings, the one to the hundredth of the time of day, the other
        // to the microsecond.
        EXPECT_LT(std::abs(r.exact_ms - r.shown_hundredths * 10.0), 10.5) << r.exact_ms;
    }
}

TEST_F(TimesGame, AKilledRunKeepsItsRows) {
    ASSERT_TRUE(start()) << t.screen_text();
    int target = -1;
    const int cell = target_cell(target);
    ASSERT_NE(cell, 0) << t.screen_text();
    click_cell(cell);
    ASSERT_TRUE(asking()) << t.screen_text();
    t.signal(SIGKILL);
    EXPECT_EQ(t.wait_exit(), 128 + SIGKILL);
    const std::vector<std::string> lines = lines_of(path);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], HEADER);
    EXPECT_EQ(row_of(lines[1]).target, target) << lines[1];
}

// Starts the binary in the terminal through the shell, after `setup`.
void start_through_shell(PtyTerminal& t, const std::string& setup,
                         const std::vector<std::string>& args) {
    std::vector<std::string> sh_args{"-c", setup + "; exec \"$0\" \"$@\"", NUMBLITZ_BINARY};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    t.start_program("/bin/sh", sh_args);
}

// A name that could never take the times (a FIFO would hold the start until a reader came,
// with nothing shown) is refused with the options; one that fails to open stops the start.
TEST(TimesFile, OneThatCannotBeOpenedStopsBeforeTheGame) {
    const std::string folder = temp_path("times-folder");
    std::filesystem::create_directory(folder);
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string line;
    };
    const std::string unfit = "numblitz: --times takes a regular file or a new one; \"";
    for (const Case& c : {
             Case{{"--times=" + fifo}, 2, unfit + fifo + "\" is a FIFO"},
             Case{{"--times", fifo}, 2, unfit + fifo + "\" is a FIFO"},
             Case{{"--times=/dev/full"}, 2, unfit + "/dev/full\" is a device"},
             Case{{"--times", folder}, 2, unfit + folder + "\" is a directory"},
             Case{
                 {"--record-sound=" + folder + "/x", "--times", folder + "/./x"},
                 2,
                 "numblitz: --record-sound and --times name the same file, \"" + folder + "/./x\""},
             Case{{"--times=" + folder + "/missing/t.csv"},
                  1,
                  "numblitz: cannot write " + folder + "/missing/t.csv: No such file or directory"},
         }) {
        SCOPED_TRACE(c.line);
        PtyTerminal t(200, 24);
        t.start(c.args);
        EXPECT_EQ(t.wait_exit(), c.exit_code) << t.screen_text();
        EXPECT_EQ(t.row_text(0), c.line);
        EXPECT_EQ(t.row_text(1), "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/x"));
    std::filesystem::remove_all(folder);
}

// A file size limit that the first row goes beyond: the game plays on, and the failure is the
// line after the farewell. (The limit is large: this kernel counts a terminal's output against
// it too.)
TEST(TimesFile, AWriteThatFailsDuringTheRunIsReportedAfterTheFarewell) {
    const std::string path = temp_path("limited-times.csv");
    const struct Removed {
        const std::string& path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{path};
    PtyTerminal t(80, 24);
    start_through_shell(t, "head -c 4194304 /dev/zero > '" + path + "'; ulimit -f 8192",
                        {"--no-sound", "--times=" + path});
    ASSERT_TRUE(t.wait_for([&] { return t.row_text(3).find("Target:") != std::string::npos; }))
        << t.screen_text();
    int target_cell = 0;
    t.wait_for([&] {
        const auto want = shown_target(t);
        for (int cell = 1; want && cell <= 16; ++cell) {
            if (number_in(t, cell) == want) target_cell = cell;
        }
        return target_cell != 0;
    });
    ASSERT_NE(target_cell, 0) << t.screen_text();
    t.click((cell_left(target_cell) + 1) * 2 + 1, cell_top(target_cell) + 1);
    ASSERT_TRUE(t.wait_for([&] { return pc_text(t, 30, 19, 9).find("y/n?") != std::string::npos; }))
        << t.screen_text();
    t.send("n\r");
    EXPECT_EQ(t.wait_exit(), 1) << t.screen_text();
    EXPECT_EQ(farewell_fault(t.row_text(5)), "") << t.screen_text();
    EXPECT_EQ(t.row_text(6), "numblitz: cannot write " + path + ": File too large");
    EXPECT_EQ(std::filesystem::file_size(path), 4194304U);
}

}  // namespace
}  // namespace nb::test
