// The host's timing trace, for the benchmarks: when the program read the clock before it saw a
// press, and when the press's bytes came from the terminal, all on the monotonic clock in µs.
// Off unless a file is named; then one line per event, each written at once:
//
//   press CLOCK_US HH:MM:SS.CC READ_US  the program's first mouse read that sees a new press:
//                                       the last clock reading before that read (its monotonic
//                                       time and the time of day it gave) and when the bytes of
//                                       the press were read from the terminal
//   flush CLOCK_US HH:MM:SS.CC          the keyboard buffer was emptied after this clock
//                                       reading and before the next one; at the start of a
//                                       turn, that reading is the turn's start
//
// A turn's length as the program computes it is a press's time of day less that of the last
// flush line before it.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.hpp"

namespace nb::host {

class TimingTrace {
  public:
    // An empty path, or one that cannot be opened, leaves the trace off.
    explicit TimingTrace(const std::string& path);
    ~TimingTrace();
    TimingTrace(const TimingTrace&) = delete;
    TimingTrace& operator=(const TimingTrace&) = delete;

    bool on() const { return fd_ >= 0; }

    // The program read the clock at `at_us`; `flushes` is the keyboard's count of flushes then.
    void clock_read(std::uint64_t at_us, const pc::LocalTime& time, std::uint64_t flushes);
    // Bytes came from the terminal at `at_us`.
    void input_read(std::uint64_t at_us) { input_read_us_ = at_us; }
    // A button went down in the bytes last read.
    void press_decoded();
    // The program reads the mouse: the first read after a press is traced.
    void mouse_read();

  private:
    void write_line(const std::string& line);

    int fd_ = -1;
    bool have_clock_ = false;
    std::uint64_t clock_us_ = 0;
    pc::LocalTime clock_;
    std::uint64_t clock_flushes_ = 0;
    std::uint64_t input_read_us_ = 0;
    bool press_pending_ = false;
    std::uint64_t press_read_us_ = 0;
};

// A time of day as HH:MM:SS.CC.
std::string clock_text(const pc::LocalTime& time);

}  // namespace nb::host
