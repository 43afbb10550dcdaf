// The times file's failures as a Linux system gives them: a device, a directory, a FIFO, a file
// size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kept_game.hpp"
#include "support/file_size_limit.hpp"

namespace nb::test {
namespace {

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

// A file size limit reached at the first hit: the write fails, the game plays on, and the file
// keeps what it had.
TEST_F(KeptGame, AWriteThatFailsAtAHitIsKeptAsTheError) {
    const std::string earlier = HEADER + "\n1998-04-13T22:00:00,1,7,0.80,801.250,0\n";
    {
        std::ofstream out(path);
        out << earlier;
    }
    int exit_code = 0;
    {
        const test::FileSizeLimit limit(earlier.size());
        ASSERT_TRUE(limit.set());
        click_target_at(1015);
        type_at(5000, "y\r");
        click_target_at(5500);
        type_at(9000, "n\r");
        exit_code = play();
    }
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(best_at_questions.size(), 2U);
    EXPECT_EQ(file->error(), "cannot write " + path + ": File too large");
    std::ifstream in(path);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), earlier);
}

}  // namespace
}  // namespace nb::test
