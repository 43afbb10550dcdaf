/*
 * Reads CLOCK_MONOTONIC for durations and CLOCK_REALTIME for the time of day, and joins the two to
 * say on the monotonic scale when the wall clock's next hundredth begins.
 */
#include "hosts/common/real_clock.hpp"

#include <ctime>

namespace nb::host {

std::uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

pc::LocalTime local_time_now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::tm tm{};
    localtime_r(&t.tv_sec, &tm);
    pc::LocalTime now;
    now.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    now.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    now.day = static_cast<std::uint16_t>(tm.tm_mday);
    now.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    now.hour = static_cast<std::uint16_t>(tm.tm_hour);
    now.minute = static_cast<std::uint16_t>(tm.tm_min);
    now.second = static_cast<std::uint16_t>(tm.tm_sec);
    now.hundredths = static_cast<std::uint16_t>(t.tv_nsec / 10'000'000);
    return now;
}

std::uint64_t next_hundredth_us() {
    constexpr long HUNDREDTH_NS = 10'000'000;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Read after the time of day, so a pause between the two readings can only make the result
    // later.
    const std::uint64_t now = monotonic_us();
    // Between 1 and 10,000,000: with tv_nsec 123,456,789 it is 6,543,211, which gives now + 6,545
    // µs.
    const long left_ns = HUNDREDTH_NS - t.tv_nsec % HUNDREDTH_NS;
    // Rounded up, and a µs more for the two readings' truncation: never before the change.
    return now + static_cast<std::uint64_t>((left_ns + 999) / 1000) + 1;
}

}  // namespace nb::host
