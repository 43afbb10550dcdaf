/*
 * Feeds argument lists to parse_host_options and checks the HostOptions that come back: the fields
 * set, the words left in program_arguments, and error, which is empty on success. Most error texts
 * are compared word for word, so a changed wording has to be changed here too. The first tests
 * need nothing but the arguments. Those on the OutputFiles fixture make a real FIFO, files and
 * links in a temporary directory, because the answer there depends on what a path stands for on
 * disk.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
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
    // Host options and other words are mixed so that the leftover list shows both halves of the
    // rule: what the host knows is taken out, and the rest, "--" included, keeps its order.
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
    // sound_asked tells a typed --sound from sound being on by default; a later --no-sound clears
    // both.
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
    // The replacement stays between "x" and "/y": the program gets its words in the order they
    // were typed.
    EXPECT_EQ(parse_host_options({"x", "--help", "/y"}).program_arguments, (Args{"x", "/?", "/y"}));
    EXPECT_TRUE(parse_host_options({"--version"}).version);
}

TEST(HostOptions, BadValuesAreErrors) {
    // In turn: no digits, a letter after the digits, a sign, and a number past 4294967295, the
    // largest that 32 bits hold.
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
    // No value here is a number, so each one ends up quoted in the error. Some literals are split
    // because a \x escape takes in every hex digit after it: the 3 and 1 of "31m" would join \x9B.
    // C2 9B is well-formed UTF-8 for U+009B, yet both its bytes are escaped as a control
    // character; 9B alone is a continuation byte without a lead. Printable characters beyond ASCII
    // pass unchanged.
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

// An option's value as getopt_long takes it: after "=" or as the next word, whatever that word
// is; an option that takes no value refuses one.
TEST(HostOptions, AValueFollowsAnEqualsSignOrIsTheNextWord) {
    struct Case {
        Args arguments;
        std::string record_sound, times;
        std::optional<std::uint32_t> free_memory;
        Args program;
    };
    // "--times --window" makes "--window" the file name, and the check after the loop confirms
    // that the window option stays off. Only the first "=" separates name from value, so
    // "--times=a=b" gives "a=b". An empty free_memory means the option was not given, which
    // differs from 0.
    for (const Case& c : {
             Case{{"--times", "t.csv", "/x"}, "", "t.csv", {}, {"/x"}},
             Case{{"--times=t.csv", "/x"}, "", "t.csv", {}, {"/x"}},
             Case{{"--record-sound", "/tmp/r.wav"}, "/tmp/r.wav", "", {}, {}},
             Case{{"--free-memory", "12194", "?"}, "", "", 12194U, {"?"}},
             Case{{"--times", "--window"}, "", "--window", {}, {}},
             Case{{"--times", "a=b"}, "", "a=b", {}, {}},
             Case{{"--times=a=b"}, "", "a=b", {}, {}},
             Case{{"--times", "a", "--times", "b"}, "", "b", {}, {}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const HostOptions o = parse_host_options(c.arguments);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.record_sound, c.record_sound);
        EXPECT_EQ(o.times, c.times);
        EXPECT_EQ(o.free_memory, c.free_memory);
        EXPECT_EQ(o.program_arguments, c.program);
    }
    EXPECT_FALSE(parse_host_options({"--times", "--window"}).window);
}

TEST(HostOptions, AnOptionWithoutAValueOrWithOneItTakesNotIsAnError) {
    struct Case {
        Args arguments;
        std::string error;
    };
    // A missing last word reads like an empty value, hence the "" quoted for --free-memory. For
    // switches the "=" alone is refused, even with nothing after it, as in "--no-sound=". The
    // --utf8 message leaves the value out, so its control bytes are not shown at all.
    for (const Case& c : {
             Case{{"--times"}, "--times takes the name of a file to write"},
             Case{{"/x", "--record-sound"}, "--record-sound takes the name of a file to write"},
             Case{{"--free-memory"},
                  "--free-memory takes a number of bytes from 0 to 4294967295, not \"\""},
             Case{{"--window=1"}, "--window takes no value"},
             Case{{"--sound=yes"}, "--sound takes no value"},
             Case{{"--no-sound="}, "--no-sound takes no value"},
             Case{{"--fullscreen=0"}, "--fullscreen takes no value"},
             Case{{"--help=x"}, "--help takes no value"},
             Case{{"--version=2"}, "--version takes no value"},
             Case{{"--utf8=\x1b[2J"}, "--utf8 takes no value"},
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        EXPECT_EQ(parse_host_options(c.arguments).error, c.error);
    }
    // A word that is no option of the host's stays the program's, "=" or not.
    EXPECT_EQ(parse_host_options({"--windows=1", "--time"}).program_arguments,
              (Args{"--windows=1", "--time"}));
}

// A recording's header is written again at the end, over the file's start, and a FIFO would
// hold the start until a reader came: the recording and the times go to a new file, a regular
// one or /dev/null only. Anything else is refused while the options are read, without opening
// it, and so is one file named for both.
class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir);
        // mkfifo fails when the name already exists; the fatal assertion then keeps the test body
        // from running without its FIFO.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::ofstream(regular) << "an old recording";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Members are initialised in the order declared, so dir must stay ahead of the two paths built
    // from it. The process id keeps test programs running at the same time out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("numblitz-options-" + std::to_string(::getpid()));
    const std::string fifo = (dir / "fifo").string();
    const std::string regular = (dir / "regular.wav").string();
};

TEST_F(OutputFiles, GoToANewOrRegularFileOrDevNullOnly) {
    struct Case {
        std::string path;
        const char* kind;  // nullptr: taken
    };
    for (const char* option : {"--record-sound", "--times"}) {
        for (const Case& c : {
                 Case{fifo, "a FIFO"}, Case{dir.string(), "a directory"},
                 Case{"/dev/zero", "a device"}, Case{"/dev/full", "a device"},
                 Case{"/dev/null", nullptr}, Case{regular, nullptr},
                 Case{(dir / "new.wav").string(), nullptr},
                 Case{(dir / "no-such-dir" / "new.wav").string(), nullptr},  // an error when opened
             }) {
            SCOPED_TRACE(std::string(option) + " " + c.path);
            // Both spellings, "--times=PATH" and "--times PATH", must reach the same check.
            for (const Args& arguments :
                 {Args{std::string(option) + "=" + c.path}, Args{std::string(option), c.path}}) {
                const HostOptions o = parse_host_options(arguments);
                if (c.kind == nullptr) {
                    EXPECT_EQ(o.error, "");
                } else {
                    EXPECT_EQ(o.error, std::string(option) +
                                           " takes a regular file or a new one; \"" + c.path +
                                           "\" is " + c.kind);
                }
                // The path is stored even when it is refused, so a set field does not mean a
                // usable one; error has to be looked at first.
                EXPECT_EQ(std::string(option) == "--times" ? o.times : o.record_sound, c.path);
            }
        }
    }
    // The name is shown escaped; of two, the last one counts.
    const std::string odd = (dir / "\x1b[2J").string();
    ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0);
    EXPECT_EQ(
        parse_host_options({"--times", odd}).error,
        "--times takes a regular file or a new one; \"" + dir.string() + "/\\x1B[2J\" is a FIFO");
    // The FIFO named first would be refused alone; no error here means that only the name that
    // counts in the end is judged.
    EXPECT_EQ(parse_host_options({"--record-sound=" + fifo, "--record-sound=" + regular}).error,
              "");
}

TEST_F(OutputFiles, OneFileForTheRecordingAndTheTimesIsRefused) {
    const std::string link = (dir / "link.wav").string();
    std::filesystem::create_symlink(regular, link);
    const std::string hard = (dir / "hard.wav").string();
    std::filesystem::create_hard_link(regular, hard);
    const std::string fresh = (dir / "new.csv").string();
    struct Case {
        std::string record, times;
        bool same;
    };
    const std::string subdir = (dir / "sub").string();
    // The directory has to exist, or the system could not follow "sub/.." back to its parent.
    std::filesystem::create_directory(subdir);
    // Links show that comparing the names as text is not enough: regular.wav, link.wav and
    // hard.wav are one file. new.csv does not exist yet, so its spellings have to be matched by
    // where they lead. /dev/null may serve for both.
    for (const Case& c : {
             Case{regular, regular, true},
             Case{regular, link, true},
             Case{hard, regular, true},
             Case{regular, subdir + "/../regular.wav", true},
             Case{fresh, fresh, true},
             Case{fresh, dir.string() + "/./new.csv", true},
             Case{fresh, subdir + "/../new.csv", true},
             Case{fresh, regular, false},
             Case{"/dev/null", "/dev/null", false},
         }) {
        SCOPED_TRACE(c.record + " " + c.times);
        const HostOptions o =
            parse_host_options({"--record-sound=" + c.record, "--times", c.times});
        // The message quotes the name given to --times as it was typed, such as link.wav, not the
        // file it leads to.
        EXPECT_EQ(
            o.error,
            c.same ? "--record-sound and --times name the same file, \"" + c.times + "\"" : "");
    }
    // Relative to the working directory as well.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before the test ends.
    // The checks between are EXPECT, which carry on after a failure; an ASSERT would return early
    // and leave later tests in a directory that TearDown removes.
    std::filesystem::current_path(dir);
    EXPECT_NE(parse_host_options({"--record-sound=new.csv", "--times=" + fresh}).error, "");
    EXPECT_NE(parse_host_options({"--record-sound=./regular.wav", "--times=" + regular}).error, "");
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace nb::host
