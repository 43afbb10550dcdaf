#include "hosts/web/page_clock.hpp"

#include <algorithm>
#include <ctime>

namespace nb::web {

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

pc::LocalTime PageClock::local_time() {
    const std::uint64_t now = now_us();
    last_taken_us_ = now;
    if (!next_at_us_) {
        last_reading_us_ = now;
        return RealClock::local_time();
    }
    const std::uint64_t at = std::clamp(*next_at_us_, std::min(last_reading_us_, now), now);
    next_at_us_.reset();
    last_reading_us_ = at;
    return local_time_before(now - at);
}

}  // namespace nb::web
