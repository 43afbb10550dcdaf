// The local time of the real clock: read from the zone's rules only at another minute, and the
// same as the rules give at every moment, across changes of the date and of the zone's offset.
#include "session/real_clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace nb::host {
namespace {

// TZ set for as long as this lives, then as it was.
class Zone {
  public:
    explicit Zone(const char* name) {
        if (const char* was = std::getenv("TZ")) was_ = was;
        setenv("TZ", name, 1);
        tzset();
    }
    ~Zone() {
        if (was_) {
            setenv("TZ", was_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

  private:
    std::optional<std::string> was_;
};

pc::LocalTime from_rules(std::uint64_t real_us) {
    const auto seconds = static_cast<std::time_t>(real_us / 1'000'000U);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    pc::LocalTime t;
    t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    t.day = static_cast<std::uint16_t>(tm.tm_mday);
    t.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    t.hour = static_cast<std::uint16_t>(tm.tm_hour);
    t.minute = static_cast<std::uint16_t>(tm.tm_min);
    t.second = static_cast<std::uint16_t>(tm.tm_sec);
    t.hundredths = static_cast<std::uint16_t>(real_us % 1'000'000U / 10'000U);
    return t;
}

std::string text_of(const pc::LocalTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u (%u) %02u:%02u:%02u.%02u", t.year, t.month,
                  t.day, t.day_of_week, t.hour, t.minute, t.second, t.hundredths);
    return text;
}

// Readings every 0.7 s from some minutes before a moment (a change of the zone's offset, a
// midnight, a leap second) to as long after.
struct ChangeCase {
    const char* name;
    const char* zone;
    std::int64_t at_s;  // the moment, seconds since the epoch
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalTimeReaders : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LocalTimeReaders, GiveWhatTheZonesRulesGiveReadingThemOnceAMinute) {
    const Zone zone(GetParam().zone);
    LocalTimeReader reader;
    constexpr std::int64_t SPAN_S = 180;
    const auto from_us = static_cast<std::uint64_t>((GetParam().at_s - SPAN_S) * 1'000'000);
    const auto to_us = static_cast<std::uint64_t>((GetParam().at_s + SPAN_S) * 1'000'000);
    int readings = 0;
    for (std::uint64_t us = from_us; us < to_us; us += 700'000) {
        ASSERT_EQ(text_of(reader.at(us)), text_of(from_rules(us))) << us;
        ++readings;
    }
    // One a minute of the span (and one for a leap second, which begins no minute).
    EXPECT_LE(reader.rule_reads(), static_cast<std::uint64_t>(2 * SPAN_S / 60 + 3));
    EXPECT_GT(readings, 500);
}

INSTANTIATE_TEST_SUITE_P(
    RealClock, LocalTimeReaders,
    ::testing::Values(
        // Summer time begins at 01:00 UTC, 02:00 local, and ends an hour later in October.
        ChangeCase{"berlin_spring_forward", "Europe/Berlin", 1711846800},
        ChangeCase{"berlin_fall_back", "Europe/Berlin", 1729990800},
        // Half an hour back at 02:00 local daylight time.
        ChangeCase{"lord_howe_half_an_hour", "Australia/Lord_Howe", 1712415600},
        // Three and a half hours behind UTC, then two and a half.
        ChangeCase{"st_johns_half_hour_zone", "America/St_Johns", 1710048600},
        // An hour back at 03:45 local daylight time (+13:45): the change is not on an hour.
        ChangeCase{"chatham_quarter_hour", "Pacific/Chatham", 1712412000},
        // Midnight at 00:00 +05:45 on 1 June 2024: a new date, a new day of the week.
        ChangeCase{"kathmandu_midnight", "Asia/Kathmandu", 1717179300},
        // 2016-12-31 23:59:60 UTC in a zone that counts leap seconds.
        ChangeCase{"leap_second", "right/UTC", 1483228826}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LocalTimeReader, ReadsTheRulesAgainForAClockSetBackOrOn) {
    const Zone zone("Europe/Berlin");
    LocalTimeReader reader;
    constexpr std::uint64_t AT_US = 1'717'200'030'500'000;  // 2024-06-01 02:00:30.50 +02:00
    for (const std::uint64_t us :
         {AT_US, AT_US + 10'000'000, AT_US - 3'600'000'000, AT_US - 3'590'000'000,
          AT_US + 86'400'000'000, AT_US - 31'000'000, AT_US - 29'000'000}) {
        EXPECT_EQ(text_of(reader.at(us)), text_of(from_rules(us))) << us;
    }
    // Read for each reading in another minute than the one before: the first, the hour back,
    // the day on, the minute before, and back in the first minute.
    EXPECT_EQ(reader.rule_reads(), 5U);
}

}  // namespace
}  // namespace nb::host
