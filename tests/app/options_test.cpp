#include "app/options.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nb::host {
namespace {

using Args = std::vector<std::string>;

TEST(HostOptions, Utf8CanBeAskedFor) {
    EXPECT_TRUE(parse_host_options({"--utf8"}).utf8);
    EXPECT_FALSE(parse_host_options({}).utf8);
    EXPECT_TRUE(parse_host_options({"--utf8"}).program_arguments.empty());
}

TEST(HostOptions, TakesItsOwnAndLeavesTheProgramsAlone) {
    const HostOptions o =
        parse_host_options({"--no-sound", "-h", "/x", "--record-sound=out.wav", "--times=t.csv",
                            "--free-memory=12194", "--other", "--"});
    EXPECT_FALSE(o.sound);
    EXPECT_EQ(o.record_sound, "out.wav");
    EXPECT_EQ(o.times, "t.csv");
    EXPECT_EQ(o.free_memory, 12194u);
    EXPECT_FALSE(o.version);
    EXPECT_EQ(o.program_arguments, (Args{"-h", "/x", "--other", "--"}));
    EXPECT_TRUE(o.error.empty());
}

TEST(HostOptions, OfSoundAndNoSoundTheLastOneCounts) {
    const HostOptions by_default = parse_host_options({});
    EXPECT_TRUE(by_default.sound);
    EXPECT_FALSE(by_default.sound_asked);
    const HostOptions asked = parse_host_options({"--no-sound", "--sound"});
    EXPECT_TRUE(asked.sound);
    EXPECT_TRUE(asked.sound_asked);
    EXPECT_TRUE(asked.program_arguments.empty());
    const HostOptions off = parse_host_options({"--sound", "--no-sound"});
    EXPECT_FALSE(off.sound);
    EXPECT_FALSE(off.sound_asked);
}

TEST(HostOptions, HelpBecomesTheHelpSwitchWhereItStood) {
    EXPECT_EQ(parse_host_options({"x", "--help", "/y"}).program_arguments, (Args{"x", "/?", "/y"}));
    EXPECT_TRUE(parse_host_options({"--version"}).version);
}

TEST(HostOptions, BadValuesAreErrors) {
    for (const char* bad :
         {"--free-memory=", "--free-memory=12k", "--free-memory=-1", "--free-memory=99999999999"}) {
        const HostOptions o = parse_host_options({bad});
        EXPECT_FALSE(o.error.empty()) << bad;
    }
    EXPECT_EQ(parse_host_options({"--record-sound="}).error,
              "--record-sound takes the name of a file to write");
    EXPECT_EQ(parse_host_options({"--times="}).error, "--times takes the name of a file to write");
}

// A value typed on the command line is shown in a message with its control characters and its
// bytes that are no UTF-8 escaped: nothing of it reaches the terminal as a control sequence.
TEST(HostOptions, MessagesShowValuesEscaped) {
    struct Case {
        std::string value;
        std::string shown;
    };
    for (const Case& c : {
             Case{"12k", "12k"},
             Case{"\x1b[2J\x1b]0;t\x07", "\\x1B[2J\\x1B]0;t\\x07"},
             Case{"a\nb\rc\x7f", "a\\x0Ab\\x0Dc\\x7F"},
             Case{"\xC2\x9B"
                  "31m",
                  "\\xC2\\x9B31m"},  // C1 CSI, as UTF-8
             Case{"\x9B"
                  "31m\xFF",
                  "\\x9B31m\\xFF"},  // bytes that are no UTF-8
             Case{"é½€", "é½€"},
         }) {
        const HostOptions o = parse_host_options({"--free-memory=" + c.value});
        EXPECT_EQ(o.error, "--free-memory takes a number of bytes from 0 to 4294967295, not \"" +
                               c.shown + "\"")
            << c.shown;
    }
}

// A recording's header is written again at the end, over the file's start: only a new file, a
// regular one or /dev/null can take it. Anything else is refused while the options are read,
// without opening it (a FIFO would wait for a reader).
TEST(HostOptions, ARecordingGoesToANewOrRegularFileOrDevNullOnly) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numblitz-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string regular = (dir / "regular.wav").string();
    std::ofstream(regular) << "an old recording";
    struct Case {
        std::string path;
        const char* kind;  // nullptr: taken
    };
    for (const Case& c : {
             Case{fifo, "a FIFO"}, Case{dir.string(), "a directory"}, Case{"/dev/zero", "a device"},
             Case{"/dev/full", "a device"}, Case{"/dev/null", nullptr}, Case{regular, nullptr},
             Case{(dir / "new.wav").string(), nullptr},
             Case{(dir / "no-such-dir" / "new.wav").string(), nullptr},  // an error when opened
         }) {
        SCOPED_TRACE(c.path);
        const HostOptions o = parse_host_options({"--record-sound=" + c.path});
        if (c.kind == nullptr) {
            EXPECT_EQ(o.error, "");
        } else {
            EXPECT_EQ(o.error, "--record-sound takes a regular file or a new one; \"" + c.path +
                                   "\" is " + c.kind);
        }
        EXPECT_EQ(o.record_sound, c.path);
    }
    // The name is shown escaped; of two, the last one counts.
    const std::string odd = (dir / "\x1b[2J").string();
    ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    EXPECT_EQ(parse_host_options({"--record-sound=" + odd}).error,
              "--record-sound takes a regular file or a new one; \"" + dir.string() +
                  "/\\x1B[2J\" is a FIFO");
    EXPECT_EQ(parse_host_options({"--record-sound=" + fifo, "--record-sound=" + regular}).error,
              "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nb::host
