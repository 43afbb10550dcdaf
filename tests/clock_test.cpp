// Time of day, elapsed time, and the date and time texts of the farewell.
#include <gtest/gtest.h>

#include "clock/date_texts.hpp"
#include "clock/day_time.hpp"
#include "support/console_fixture.hpp"

namespace nb {
namespace {

using test::ConsoleFixture;

// Operands lose their fraction first, and results round toward zero: -7 by 2 gives -3 and
// remainder -1. For a divisor of 0 the quotient is the whole dividend, and so is the remainder:
// 7.9 by 0 gives 7 and 7, not the remainder 0 that dividing by 1 would leave.
TEST(WholeArithmetic, TruncatesTowardZeroAndTakesZeroAsOne) {
    struct Case {
        double a, b, quotient, remainder;
    };
    for (const Case& c :
         {Case{7, 0, 7, 7}, Case{-7, 2, -3, -1}, Case{125, 60, 2, 5}, Case{3725, 3600, 1, 125},
          Case{9, 10, 0, 9}, Case{99, 10, 9, 9}, Case{7.9, 0, 7, 7}}) {
        EXPECT_EQ(whole_quotient(c.a, c.b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(whole_remainder(c.a, c.b), c.remainder) << c.a << "%" << c.b;
    }
}

class Clock : public ConsoleFixture {
  protected:
    void at(int h, int m, int s, int cs) { host.set_time_of_day(h, m, s, cs); }
};

// Hundredths become the fraction: 2 * 3600 + 2 * 60 + 5 + 0.46 = 7325.46.
TEST_F(Clock, SecondsOfDay) {
    at(23, 59, 59, 99);
    EXPECT_DOUBLE_EQ(seconds_of_day(), 86399.99);
    at(0, 0, 0, 0);
    EXPECT_EQ(seconds_of_day(), 0);
    at(2, 2, 5, 46);
    EXPECT_DOUBLE_EQ(seconds_of_day(), 7325.46);
}

// A negative difference means midnight has passed, and a day is added: 0.30 - 86399.50 + 86400 =
// 0.80. One hundredth backwards therefore reads as almost a full day.
TEST_F(Clock, WriteElapsedWorkedExamples) {
    struct Case {
        int start[4];
        int now[4];
        const char* text;
    };
    for (const Case& c : {
             Case{{1, 0, 0, 0}, {2, 2, 5, 46}, "ELAPSED: 01:02:05.46"},
             Case{{23, 59, 59, 50}, {0, 0, 0, 30}, "ELAPSED: 00:00:00.80"},
             Case{{0, 0, 0, 0}, {23, 59, 59, 99}, "ELAPSED: 23:59:59.99"},
             Case{{12, 0, 0, 0}, {12, 0, 0, 0}, "ELAPSED: 00:00:00.00"},
             Case{{12, 0, 0, 1}, {12, 0, 0, 0}, "ELAPSED: 23:59:59.99"},  // a day, less 0.01 s
             // Differences that come out just short of a whole second as doubles.
             Case{{0, 0, 30, 7}, {0, 1, 30, 7}, "ELAPSED: 00:01:00.00"},
             Case{{0, 0, 30, 35}, {0, 1, 30, 35}, "ELAPSED: 00:01:00.00"},
             Case{{23, 59, 59, 99}, {0, 0, 59, 99}, "ELAPSED: 00:01:00.00"},
         }) {
        start();
        at(c.start[0], c.start[1], c.start[2], c.start[3]);
        const DayTime begin = seconds_of_day();
        at(c.now[0], c.now[1], c.now[2], c.now[3]);
        go_to(1, 1);
        write_elapsed(begin);
        EXPECT_EQ(test::row_text(video(), 1), c.text);
        // The text is 20 characters long, so the cursor rests in column 21.
        EXPECT_EQ(where_x(), 21);  // no line end
    }
}

// The fourth field of the time is the weekday, with Sunday as 0. The day of the month is written
// without a leading zero, while hours, minutes and seconds have two digits.
TEST_F(Clock, DateAndTimeTexts) {
    struct Case {
        pc::LocalTime at;
        const char* date;
        const char* time;
    };
    for (const Case& c : {
             Case{{1998, 4, 14, 2, 9, 5, 3, 0}, "Tue 14-April-1998", "09:05:03"},
             Case{{2025, 1, 5, 0, 23, 59, 7, 0}, "Sun 5-January-2025", "23:59:07"},
             Case{{2000, 9, 30, 6, 0, 0, 0, 0}, "Sat 30-September-2000", "00:00:00"},
             Case{{1999, 5, 1, 6, 12, 0, 0, 0}, "Sat 1-May-1999", "12:00:00"},          // shortest
             Case{{2099, 9, 30, 3, 12, 0, 0, 0}, "Wed 30-September-2099", "12:00:00"},  // longest
         }) {
        host.set_clock(c.at);
        EXPECT_EQ(date_text(), c.date);
        EXPECT_EQ(time_text(), c.time);
    }
    // Relies on the clock still standing at the last case, the longest text.
    EXPECT_EQ(date_text().size(), 21U);
}

// The 77 hundredths do not show, and the cursor stays on row 1 because no line end is written.
TEST_F(Clock, WriteDateTime) {
    host.set_clock({1998, 4, 14, 2, 9, 5, 3, 77});
    write_date_time();
    EXPECT_EQ(test::row_text(video(), 1), "DATE: Tue 14-April-1998 09:05:03");
    EXPECT_EQ(where_y(), 1);
}

}  // namespace
}  // namespace nb
