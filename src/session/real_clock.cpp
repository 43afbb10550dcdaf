#include "session/real_clock.hpp"

namespace nb::host {

pc::LocalTime LocalTimeReader::at(std::uint64_t real_us) {
    const auto second = static_cast<std::int64_t>(real_us / 1'000'000U);
    pc::LocalTime at;
    if (have_minute_ && second >= minute_start_s_ && second - minute_start_s_ < 60) {
        at = minute_;
        at.second = static_cast<std::uint16_t>(second - minute_start_s_);
    } else {
        at = local_time_by_rules(second);
        ++rule_reads_;
        have_minute_ = true;
        minute_ = at;
        minute_start_s_ = second - at.second;
    }
    at.hundredths = static_cast<std::uint16_t>(real_us % 1'000'000U / pc::HUNDREDTH_US);
    return at;
}

std::uint64_t next_hundredth_us(std::uint64_t after_us) {
    constexpr auto HUNDREDTH_NS = static_cast<std::int64_t>(pc::HUNDREDTH_US * 1000);
    const std::int64_t real_ns = real_time_ns();
    const std::uint64_t now = monotonic_us();
    // The real-time clock's place in its hundredth at after_us, counted back (or on) from now.
    const std::int64_t back_ns =
        (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(after_us)) * 1000;
    const std::int64_t in_hundredth_ns =
        ((real_ns % HUNDREDTH_NS - back_ns) % HUNDREDTH_NS + HUNDREDTH_NS) % HUNDREDTH_NS;
    const std::int64_t left_ns = HUNDREDTH_NS - in_hundredth_ns;
    // Rounded up, and a µs more for the two readings' truncation: never before the change.
    return after_us + static_cast<std::uint64_t>((left_ns + 999) / 1000) + 1;
}

}  // namespace nb::host
