// The page's clock: the real one, except that the program's first reading of the time of day
// after a press gives the time the press was made (the event's own timestamp), not the moment
// the page got round to handing it on, so a slow frame or a busy page adds nothing to the
// player's time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "hosts/common/real_clock.hpp"
#include "pc/machine.hpp"

namespace nb::web {

class PageClock : public host::RealClock {
  public:
    pc::LocalTime local_time() override;

    // The next reading of the time of day gives the time at event_us on the monotonic clock (the
    // earliest, if asked more than once before it): never earlier than the reading before it,
    // nor later than now.
    void read_next_at(std::uint64_t event_us) {
        next_at_us_ = next_at_us_ ? std::min(*next_at_us_, event_us) : event_us;
    }

    // The monotonic time the last reading of the time of day stands for, and when it was taken.
    std::uint64_t last_reading_us() const { return last_reading_us_; }
    std::uint64_t last_taken_us() const { return last_taken_us_; }

  private:
    std::optional<std::uint64_t> next_at_us_;
    std::uint64_t last_reading_us_ = 0;
    std::uint64_t last_taken_us_ = 0;
};

}  // namespace nb::web
