#include "session/real_clock.hpp"

#include <algorithm>
#include <ctime>

namespace nb::host {

std::uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

pc::LocalTime local_time_before(std::uint64_t back_us) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    const auto now_us = static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
                        static_cast<std::uint64_t>(t.tv_nsec / 1000);
    const std::uint64_t at_us = now_us - std::min(back_us, now_us);
    const auto seconds = static_cast<std::time_t>(at_us / 1'000'000U);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    pc::LocalTime at;
    at.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    at.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    at.day = static_cast<std::uint16_t>(tm.tm_mday);
    at.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    at.hour = static_cast<std::uint16_t>(tm.tm_hour);
    at.minute = static_cast<std::uint16_t>(tm.tm_min);
    at.second = static_cast<std::uint16_t>(tm.tm_sec);
    at.hundredths = static_cast<std::uint16_t>(at_us % 1'000'000U / 10'000U);
    return at;
}

std::uint64_t next_hundredth_us() {
    constexpr long HUNDREDTH_NS = 10'000'000;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    const std::uint64_t now = monotonic_us();
    const long left_ns = HUNDREDTH_NS - t.tv_nsec % HUNDREDTH_NS;
    // Rounded up, and a µs more for the two readings' truncation: never before the change.
    return now + static_cast<std::uint64_t>((left_ns + 999) / 1000) + 1;
}

}  // namespace nb::host
