#include "clock/day_time.hpp"

#include <cmath>

#include "devices/console.hpp"

namespace nb {

namespace {

constexpr double SECONDS_PER_DAY = 86400;

// Each value as its tens and its units, written as whole numbers: two digits from 0 to 99.
void write_two_digits(double x) {
    write_real(whole_quotient(x, 10), 1, 0);
    write_real(whole_remainder(x, 10), 1, 0);
}

}  // namespace

DayTime seconds_of_day() {
    const ClockTime t = get_time();
    return ((t.hour * 3600.0 + t.minute * 60.0) + t.second) + t.hundredths / 100.0;
}

double whole_quotient(double a, double b) {
    if (b == 0) b = 1;
    return std::trunc(a / b);
}

double whole_remainder(double a, double b) {
    return std::trunc(a - whole_quotient(a, b) * b);
}

void write_elapsed(DayTime start) {
    double t = seconds_of_day() - start;
    if (t < 0) t += SECONDS_PER_DAY;  // the run crossed midnight
    // Whole hundredths first, rounded to the nearest: a difference of clock readings is a whole
    // number of hundredths, but as a double it may fall just short (59.99999999999999 for a
    // minute), and its fraction alone would round up to 100 without carrying into the seconds.
    const double all_hundredths = std::trunc(t * 100 + 0.5);
    const double hundredths = whole_remainder(all_hundredths, 100);
    t = whole_quotient(all_hundredths, 100);
    const double hours = whole_quotient(t, 3600);
    t = whole_remainder(t, 3600);
    const double minutes = whole_quotient(t, 60);
    const double seconds = whole_remainder(t, 60);
    write_text("ELAPSED: ");
    write_two_digits(hours);
    write_text(":");
    write_two_digits(minutes);
    write_text(":");
    write_two_digits(seconds);
    write_text(".");
    write_two_digits(hundredths);
}

}  // namespace nb
