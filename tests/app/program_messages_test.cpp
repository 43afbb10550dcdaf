// While the sound library's output is silenced, the program's own messages and a terminate
// report still reach the standard error the program has.
#include "session/program_messages.hpp"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace nb::host
