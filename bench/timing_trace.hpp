// The benchmarks' observer of the session (src/session/session_observer.hpp): the timing
// trace, and the knobs that change what the session does for a measurement. It is linked only
// into the benchmarks' build of the game (numblitz_observed, observed_game.cpp) and the tests of
// the trace; the game as played has no observer and reads none of this.
//
// The trace is off unless a file is named; then one line per event, each written at once with
// write(2), times on the monotonic clock in µs:
//
//   press CLOCK_US HH:MM:SS.CC READ_US  the program's first mouse read that sees a new press:
//                                       the last clock reading before that read (the moment it
//                                       stands for and the time of day it gave) and when the
//                                       front end read the press
//   flush CLOCK_US HH:MM:SS.CC          the keyboard buffer was emptied after this clock
//                                       reading and before the next one; at the start of a
//                                       turn, that reading is the turn's start
//   box CLOCK_US HH:MM:SS.CC TEXT       the time box was presented showing TEXT (no blanks), new
//                                       since its last presentation; the last clock reading
//                                       before, the one it was written from
//   wait CLOCK_US HH:MM:SS.CC UNTIL_US  a key check waits for input until UNTIL_US (0: it does
//                                       not wait); the last clock reading before, its pass's
//   shown NOW_US                        the game's screen has been presented for the first
//                                       time, by NOW_US
//
// A turn's length as the program computes it is a press's time of day less that of the last
// flush line before it.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.hpp"
#include "session/session_observer.hpp"

namespace nb::bench {

struct BenchKnobs {
    // How long a key check waits for input.
    enum class PollWait : std::uint8_t {
        as_played,        // as the session decides in play
        every_hundredth,  // until the clock's next hundredth, whatever the pass did
        off,              // not at all: the loop spins as it did on the PC
    };
    std::string trace_path;  // empty: no trace
    PollWait poll_wait = PollWait::as_played;
    bool end_at_first_screen = false;  // the session ends (exit code 0) at the first game screen
};

// The knobs as the benchmarks' build of the game reads them from its environment:
//   NUMBLITZ_TIMING_TRACE=FILE          the trace goes to FILE (created or emptied)
//   NUMBLITZ_POLL_WAIT=hundredth|off    PollWait::every_hundredth or PollWait::off
//   NUMBLITZ_END_AT_FIRST_SCREEN=1      end_at_first_screen
BenchKnobs bench_knobs_from_environment();

class TimingTrace : public host::SessionObserver {
  public:
    // A trace path that cannot be opened leaves the trace off; the knobs still act.
    explicit TimingTrace(BenchKnobs knobs);
    ~TimingTrace() override;
    TimingTrace(const TimingTrace&) = delete;
    TimingTrace& operator=(const TimingTrace&) = delete;

    bool on() const { return fd_ >= 0; }

    // host::SessionObserver
    void clock_read(const pc::Machine& pc, std::uint64_t at_us, const pc::LocalTime& time) override;
    void press_taken(std::uint64_t read_us) override;
    void mouse_read(const pc::Machine& pc) override;
    void presented(const pc::Machine& pc) override;
    void game_screen_shown(const pc::Machine& pc) override;
    std::uint64_t key_check_wait(host::SessionClock& clock, std::uint64_t until_us) override;

  private:
    void write_line(const std::string& line);
    std::string reading() const;  // CLOCK_US HH:MM:SS.CC of the last clock reading

    BenchKnobs knobs_;
    int fd_ = -1;
    bool have_clock_ = false;
    std::uint64_t clock_us_ = 0;
    pc::LocalTime clock_;
    std::uint64_t clock_flushes_ = 0;
    bool press_pending_ = false;
    std::uint64_t press_read_us_ = 0;
    std::string box_;  // the time box's text as last presented
};

// A time of day as HH:MM:SS.CC.
std::string clock_text(const pc::LocalTime& time);

}  // namespace nb::bench
