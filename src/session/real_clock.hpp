// The machine's clocks as the PC sees them: a monotonic clock in µs, and local date and time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/machine.hpp"
#include "session/session.hpp"

namespace nb::host {

std::uint64_t monotonic_us();
// The real-time clock: µs and ns since the epoch.
std::uint64_t real_time_us();
std::int64_t real_time_ns();
// The local date and time of a real-time second by the zone's rules, as the system reads them
// (the hundredths 0).
pc::LocalTime local_time_by_rules(std::int64_t second);
// The monotonic time (µs) at which the time of day next moves on by a hundredth after the
// monotonic time after_us: the earliest moment a reading of the local time can differ from one
// taken then.
std::uint64_t next_hundredth_us(std::uint64_t after_us);

// The local date and time of moments of the real-time clock. It asks the system
// (local_time_by_rules) only for a moment outside the local minute it last asked
// about; within that minute the time of day is the minute's own and the seconds since it began.
// Every change of the date and of the zone's offset from UTC (daylight saving time) comes as a
// minute begins, in every zone's rules since 1972, so each is still read from the rules; so is a
// moment before that minute, after a clock set back.
class LocalTimeReader {
  public:
    pc::LocalTime at(std::uint64_t real_us);
    // How many times it asked the C library.
    std::uint64_t rule_reads() const { return rule_reads_; }

  private:
    bool have_minute_ = false;
    std::int64_t minute_start_s_ = 0;  // the real-time second that began the minute
    pc::LocalTime minute_;             // its date, hour and minute
    std::uint64_t rule_reads_ = 0;
};

// The session's clock in play.
class RealClock : public SessionClock {
  public:
    std::uint64_t now_us() override { return monotonic_us(); }
    pc::LocalTime local_time_before(std::uint64_t back_us) override {
        const std::uint64_t now = real_time_us();
        return local_time_.at(now - std::min(back_us, now));
    }
    std::uint64_t next_hundredth_us(std::uint64_t after_us) override {
        return host::next_hundredth_us(after_us);
    }

  private:
    LocalTimeReader local_time_;
};

}  // namespace nb::host
