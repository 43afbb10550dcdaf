/*
 * Answers time-of-day readings from the live clock, or once from a requested earlier moment.
 */
#include "hosts/web/page_clock.hpp"

#include <algorithm>

namespace nb::web {

pc::LocalTime PageClock::local_time() {
    const std::uint64_t now = now_us();
    last_taken_us_ = now;
    if (!next_at_us_) {
        last_reading_us_ = now;
        return RealClock::local_time();
    }
    // Capping the lower bound at now keeps std::clamp's bounds in order.
    const std::uint64_t at = std::clamp(*next_at_us_, std::min(last_reading_us_, now), now);
    next_at_us_.reset();
    last_reading_us_ = at;
    return host::local_time_before(now - at);
}

}  // namespace nb::web
