// The page's clock: the first reading of the time of day after a press gives the press's time.
#include <gtest/gtest.h>

#include <cstdint>

#include "hosts/common/real_clock.hpp"
#include "hosts/web/page_clock.hpp"

namespace {

using nb::web::PageClock;

// Hundredths since midnight (the tests do not run across midnight).
long hundredths(const nb::pc::LocalTime& t) {
    return ((t.hour * 60L + t.minute) * 60L + t.second) * 100L + t.hundredths;
}

TEST(PageClock, AReadingWithoutAPressIsTheRealTime) {
    PageClock clock;
    const long before = hundredths(nb::host::local_time_now());
    const long read = hundredths(clock.local_time());
    EXPECT_GE(read, before);
    EXPECT_LE(read - before, 1);
    EXPECT_EQ(clock.last_reading_us(), clock.last_taken_us());
}

TEST(PageClock, TheReadingAfterAPressGivesThePressTime) {
    PageClock clock;
    clock.local_time();
    const std::uint64_t press_us = clock.now_us();
    // The page hands the press on 80 ms late.
    const std::uint64_t late_until = press_us + 80'000;
    while (clock.now_us() < late_until) {
    }
    clock.read_next_at(press_us);
    const long backdated = hundredths(clock.local_time());
    EXPECT_EQ(clock.last_reading_us(), press_us);
    EXPECT_GE(clock.last_taken_us(), late_until);
    const long real = hundredths(clock.local_time());
    // 8 hundredths, one less for where the two readings fall within theirs, some more on a busy
    // machine.
    EXPECT_GE(real - backdated, 7);
    EXPECT_LE(real - backdated, 12);
    // Only the one reading: the next is the real time again.
    EXPECT_EQ(clock.last_reading_us(), clock.last_taken_us());
}

TEST(PageClock, APressNeverTakesTheClockBackBeforeItsLastReading) {
    PageClock clock;
    const std::uint64_t old_us = clock.now_us();
    clock.local_time();
    const std::uint64_t last = clock.last_reading_us();
    clock.read_next_at(old_us > 50'000 ? old_us - 50'000 : 0);
    clock.local_time();
    EXPECT_EQ(clock.last_reading_us(), last);
}

TEST(PageClock, APressStampedAfterNowIsTakenAsNow) {
    PageClock clock;
    clock.read_next_at(clock.now_us() + 10'000'000);
    clock.local_time();
    EXPECT_EQ(clock.last_reading_us(), clock.last_taken_us());
}

TEST(PageClock, TheFirstOfTwoPressesTimesTheReading) {
    PageClock clock;
    clock.local_time();
    const std::uint64_t first = clock.now_us();
    clock.read_next_at(first);
    clock.read_next_at(first + 5);
    clock.local_time();
    EXPECT_EQ(clock.last_reading_us(), first);
}

}  // namespace
