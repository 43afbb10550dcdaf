/*
 * Checks that parse_host_options turns the switches it knows into fields, hands the rest on in
 * their order as program_arguments, and reports a bad value through error.
 */
#include "hosts/terminal/host_options.hpp"

#include <gtest/gtest.h>

namespace nb::host {
namespace {

using Args = std::vector<std::string>;

TEST(HostOptions, TakesItsOwnAndLeavesTheProgramsAlone) {
    const HostOptions o = parse_host_options({"--no-sound", "-h", "/x", "--record-sound=out.wav",
                                              "--free-memory=12194", "--other", "--"});
    EXPECT_FALSE(o.sound);
    EXPECT_EQ(o.record_sound, "out.wav");
    EXPECT_EQ(o.free_memory, 12194u);
    EXPECT_FALSE(o.version);
    // An unknown long switch and a bare "--" are passed on too, not rejected.
    EXPECT_EQ(o.program_arguments, (Args{"-h", "/x", "--other", "--"}));
    EXPECT_TRUE(o.error.empty());
}

TEST(HostOptions, HelpBecomesTheHelpSwitchWhereItStood) {
    EXPECT_EQ(parse_host_options({"x", "--help", "/y"}).program_arguments, (Args{"x", "/?", "/y"}));
    EXPECT_TRUE(parse_host_options({"--version"}).version);
}

TEST(HostOptions, FreeMemoryMustBeANumberOfBytes) {
    // No digits, a trailing letter, a sign, and a number above 4294967295, the 32-bit maximum.
    for (const char* bad :
         {"--free-memory=", "--free-memory=12k", "--free-memory=-1", "--free-memory=99999999999"}) {
        const HostOptions o = parse_host_options({bad});
        EXPECT_FALSE(o.error.empty()) << bad;
    }
}

}  // namespace
}  // namespace nb::host
