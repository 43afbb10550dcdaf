#include "session/real_clock.hpp"

#include <ctime>

namespace nb::host {

std::uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

std::uint64_t real_time_us() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

pc::LocalTime LocalTimeReader::at(std::uint64_t real_us) {
    const auto second = static_cast<std::int64_t>(real_us / 1'000'000U);
    pc::LocalTime at;
    if (have_minute_ && second >= minute_start_s_ && second - minute_start_s_ < 60) {
        at = minute_;
        at.second = static_cast<std::uint16_t>(second - minute_start_s_);
    } else {
        const auto seconds = static_cast<std::time_t>(second);
        std::tm tm{};
        localtime_r(&seconds, &tm);
        ++rule_reads_;
        at.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
        at.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
        at.day = static_cast<std::uint16_t>(tm.tm_mday);
        at.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
        at.hour = static_cast<std::uint16_t>(tm.tm_hour);
        at.minute = static_cast<std::uint16_t>(tm.tm_min);
        at.second = static_cast<std::uint16_t>(tm.tm_sec);
        have_minute_ = true;
        minute_ = at;
        minute_start_s_ = second - tm.tm_sec;
    }
    at.hundredths = static_cast<std::uint16_t>(real_us % 1'000'000U / pc::HUNDREDTH_US);
    return at;
}

std::uint64_t next_hundredth_us(std::uint64_t after_us) {
    constexpr auto HUNDREDTH_NS = static_cast<std::int64_t>(pc::HUNDREDTH_US * 1000);
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    const std::uint64_t now = monotonic_us();
    // The real-time clock's place in its hundredth at after_us, counted back (or on) from now.
    const std::int64_t back_ns =
        (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(after_us)) * 1000;
    const std::int64_t in_hundredth_ns =
        ((t.tv_nsec - back_ns) % HUNDREDTH_NS + HUNDREDTH_NS) % HUNDREDTH_NS;
    const std::int64_t left_ns = HUNDREDTH_NS - in_hundredth_ns;
    // Rounded up, and a µs more for the two readings' truncation: never before the change.
    return after_us + static_cast<std::uint64_t>((left_ns + 999) / 1000) + 1;
}

}  // namespace nb::host
