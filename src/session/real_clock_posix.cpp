// The clocks on Linux: clock_gettime, and the C library's reading of the zone's rules.
#include <ctime>

#include "session/real_clock.hpp"

namespace nb::host {

std::uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Widened before the product so it is formed in 64 bits; the nanoseconds are cut, not rounded:
    // 2 s and 1,999 ns give 2,000,001.
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

std::int64_t real_time_ns() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Whole nanoseconds, since next_hundredth_us takes this value's remainder within a hundredth.
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::uint64_t real_time_us() {
    return static_cast<std::uint64_t>(real_time_ns() / 1000);
}

pc::LocalTime local_time_by_rules(std::int64_t second) {
    const auto seconds = static_cast<std::time_t>(second);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    pc::LocalTime at;
    // The C library counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    at.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    at.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    at.day = static_cast<std::uint16_t>(tm.tm_mday);
    at.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    at.hour = static_cast<std::uint16_t>(tm.tm_hour);
    at.minute = static_cast<std::uint16_t>(tm.tm_min);
    // LocalTimeReader::at subtracts this from the second it asked about to find where the minute
    // began.
    at.second = static_cast<std::uint16_t>(tm.tm_sec);
    return at;
}

}  // namespace nb::host
