#include "session/timing_trace.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "session/bench_knobs.hpp"

namespace nb::host {
namespace {

pc::LocalTime at(std::uint16_t second, std::uint16_t hundredths) {
    pc::LocalTime t;
    t.hour = 23;
    t.minute = 59;
    t.second = second;
    t.hundredths = hundredths;
    return t;
}

struct TraceFile {
    std::string path;
    TraceFile() {
        char name[] = "/tmp/numblitz-trace-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~TraceFile() { unlink(path.c_str()); }
    std::string text() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(TimingTrace, NamesTheTurnStartAndTheReadingBeforeTheMouseReadThatSawAPress) {
    TraceFile file;
    {
        TimingTrace trace(file.path);
        ASSERT_TRUE(trace.on());
        trace.clock_read(1000, at(58, 7), 0);  // the turn's start; the keyboard is emptied
        trace.clock_read(1500, at(58, 8), 1);  // a pass
        trace.input_read(1700);
        trace.press_decoded();
        trace.input_read(1800);
        trace.press_decoded();  // a second press before the program looked: the first counts
        trace.clock_read(1750, at(59, 99), 1);
        trace.mouse_read();
        trace.mouse_read();  // the press has been seen: nothing more
        trace.clock_read(2000, at(59, 99), 1);
    }
    EXPECT_EQ(file.text(),
              "flush 1000 23:59:58.07\n"
              "press 1750 23:59:59.99 1700\n");
}

TEST(TimingTrace, IsOffWithoutAFileAndWhenTheFileCannotBeOpened) {
    for (const char* path : {"", "/nonexistent-directory/trace"}) {
        TimingTrace trace(path);
        EXPECT_FALSE(trace.on()) << path;
        trace.clock_read(1, at(0, 0), 0);
        trace.press_decoded();
        trace.mouse_read();
    }
}

TEST(BenchKnobs, AreOffUnlessTheEnvironmentSetsThem) {
    unsetenv("NUMBLITZ_TIMING_TRACE");
    unsetenv("NUMBLITZ_POLL_WAIT");
    unsetenv("NUMBLITZ_END_AT_FIRST_SCREEN");
    const BenchKnobs plain = bench_knobs_from_environment();
    EXPECT_EQ(plain.trace_path, "");
    EXPECT_TRUE(plain.poll_wait);
    EXPECT_FALSE(plain.end_at_first_screen);

    setenv("NUMBLITZ_TIMING_TRACE", "/tmp/t", 1);
    setenv("NUMBLITZ_POLL_WAIT", "off", 1);
    setenv("NUMBLITZ_END_AT_FIRST_SCREEN", "1", 1);
    const BenchKnobs set = bench_knobs_from_environment();
    unsetenv("NUMBLITZ_TIMING_TRACE");
    unsetenv("NUMBLITZ_POLL_WAIT");
    unsetenv("NUMBLITZ_END_AT_FIRST_SCREEN");
    EXPECT_EQ(set.trace_path, "/tmp/t");
    EXPECT_FALSE(set.poll_wait);
    EXPECT_TRUE(set.end_at_first_screen);
}

}  // namespace
}  // namespace nb::host
