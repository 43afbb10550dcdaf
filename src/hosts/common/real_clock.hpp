// The machine's clocks as the PC sees them: a monotonic clock in µs, and local date and time.
#pragma once

#include <cstdint>

#include "hosts/common/session.hpp"
#include "pc/machine.hpp"

namespace nb::host {

std::uint64_t monotonic_us();
// The local date and time back_us ago (0: now).
pc::LocalTime local_time_before(std::uint64_t back_us);
// The monotonic time (µs) at which the time of day next moves on by a hundredth after the
// monotonic time after_us: the earliest moment a reading of the local time can differ from one
// taken then.
std::uint64_t next_hundredth_us(std::uint64_t after_us);

// The session's clock in play.
class RealClock : public SessionClock {
  public:
    std::uint64_t now_us() override { return monotonic_us(); }
    pc::LocalTime local_time_before(std::uint64_t back_us) override {
        return host::local_time_before(back_us);
    }
    std::uint64_t next_hundredth_us(std::uint64_t after_us) override {
        return host::next_hundredth_us(after_us);
    }
};

}  // namespace nb::host
