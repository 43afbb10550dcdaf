// While the sound library's output is silenced, the program's own messages and a terminate
// report still reach the standard error the program has.
#include "session/program_messages.hpp"

#include "app/front_ends.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace nb::host {
namespace {

// Descriptor 2 sent to a file of the test's own for as long as this lives.
class StandardErrorToFile {
  public:
    StandardErrorToFile() {
        char name[] = "/tmp/numblitz-stderr-XXXXXX";
        const int fd = ::mkstemp(name);
        path_ = name;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorToFile() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::remove(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::string path_;
    int saved_ = -1;
};

void write_to_descriptor_2(const std::string& text) {
    ASSERT_EQ(::write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(ProgramMessages, ReachStandardErrorWhileTheLibrariesAreSilenced) {
    StandardErrorToFile standard_error;
    write_to_descriptor_2("before\n");
    {
        LibraryOutputSilenced quiet;
        write_to_descriptor_2("ALSA lib chatter\n");
        program_message("no sound: no device");
        {
            LibraryOutputSilenced nested;  // a second user of the sound library
        }
        write_to_descriptor_2("more chatter\n");
    }
    write_to_descriptor_2("after\n");
    EXPECT_EQ(standard_error.text(), "before\nnumblitz: no sound: no device\nafter\n");
}

TEST(ProgramMessages, ASilenceHandedOnEndsWhenItsHolderEndsIt) {
    StandardErrorToFile standard_error;
    {
        LibraryOutputSilenced quiet;
        quiet.release();
    }
    write_to_descriptor_2("chatter\n");
    LibraryOutputSilenced::end_silence();
    write_to_descriptor_2("after\n");
    EXPECT_EQ(standard_error.text(), "after\n");
}

TEST(ProgramMessages, WhatTheLibrariesWroteIsKeptForTheProgramsLine) {
    StandardErrorToFile standard_error;
    std::string kept;
    {
        LibraryOutputKept library_output;
        write_to_descriptor_2("Authorization required\n");
        program_message("opening the window");
        kept = library_output.end();
    }
    write_to_descriptor_2("after\n");
    EXPECT_EQ(kept, "Authorization required\n");
    EXPECT_EQ(standard_error.text(), "numblitz: opening the window\nafter\n");
}

TEST(ProgramMessages, WithinAnotherSilenceNothingIsKeptAndTheSilenceGoesOn) {
    StandardErrorToFile standard_error;
    std::string kept_within;
    std::string kept_across;
    {
        LibraryOutputSilenced sound;
        {
            LibraryOutputKept window;
            write_to_descriptor_2("sound chatter\n");
            kept_within = window.end();
        }
        write_to_descriptor_2("more sound chatter\n");
    }
    {
        // A keeper that began first, with a silence that outlasts it.
        LibraryOutputKept window;
        auto sound = std::make_unique<LibraryOutputSilenced>();
        kept_across = window.end();
        // The rest of the silence goes to /dev/null, not into the keeper's file.
        struct stat st {};
        ASSERT_EQ(::fstat(STDERR_FILENO, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        write_to_descriptor_2("sound chatter after the window\n");
        sound.reset();
    }
    write_to_descriptor_2("after\n");
    EXPECT_EQ(kept_within, "");
    EXPECT_EQ(kept_across, "");
    EXPECT_EQ(standard_error.text(), "after\n");
}

TEST(ProgramMessagesDeathTest, ATerminateReportIsNotSilenced) {
    EXPECT_DEATH(
        {
            LibraryOutputSilenced quiet;
            std::terminate();
        },
        "terminate");
}

// Standard error in a file that a file size limit (ulimit -f) leaves room in for part of a
// message: that part is written and the process goes on (SIGXFSZ would end it). Standard output
// likewise: its write fails, and standard error says so. Each in a process of its own, with
// descriptors and limits of its own.
TEST(ProgramMessagesDeathTest, AFileSizeLimitNeverEndsTheProcess) {
    const auto limited = [](int fd, std::size_t written, std::size_t room) {
        const std::string before(written, '.');
        if (::write(fd, before.data(), before.size()) != static_cast<ssize_t>(before.size())) {
            std::_Exit(3);
        }
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = written + room;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
    };
    const auto file = [] {
        char path[] = "/tmp/numblitz-limited-XXXXXX";
        const int fd = ::mkstemp(path);
        ::unlink(path);
        if (fd < 0) std::_Exit(3);
        return fd;
    };
    EXPECT_EXIT(
        {
            const int err = file();
            limited(err, 100, 20);
            ::dup2(err, STDERR_FILENO);
            program_message("cannot write sound.wav: File too large");
            std::string text(200, '\0');
            const ssize_t n = ::pread(err, text.data(), text.size(), 0);
            const bool fits = n == 120 && text.substr(100, 20) == "numblitz: cannot wri";
            std::_Exit(fits ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            const int out = file();
            limited(out, 100, 0);  // the test's standard error, a file too, has room
            ::dup2(out, STDOUT_FILENO);
            const int code = app::write_standard_output("NUMBLITZ 1.0\n", 0);
            std::exit(code == 1 ? 0 : 4);  // the exit's own flush included
        },
        ::testing::ExitedWithCode(0), "cannot write standard output: File too large");
}

}  // namespace
}  // namespace nb::host
