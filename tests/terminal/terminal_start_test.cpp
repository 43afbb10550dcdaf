// The terminal host on descriptors that are no terminal: it says so and gives up before it
// changes anything.
#include <gtest/gtest.h>
#include <unistd.h>

#include "hosts/terminal/terminal_host.hpp"

namespace nb::host {
namespace {

TEST(TerminalHost, ATerminalWhoseModesCannotBeSetIsReported) {
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ::close(in[1]);  // no input will come: a host that went on anyway would see its end
    testing::internal::CaptureStderr();
    int exit_code = 0;
    {
        TerminalHost host(in[0], out[1], "xterm-256color", nullptr);
        exit_code = host.run({});
    }
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(message,
              "numblitz: cannot set the terminal's modes: Inappropriate ioctl for device\n");
    // Nothing was written to the terminal.
    ::close(out[1]);
    char byte = 0;
    EXPECT_EQ(::read(out[0], &byte, 1), 0);
    for (const int fd : {in[0], out[0]}) ::close(fd);
}

}  // namespace
}  // namespace nb::host
