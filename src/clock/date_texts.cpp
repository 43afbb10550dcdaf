/*
 * Turns the PC's calendar and clock readings into English texts and writes them through the
 * console, keeping nothing between calls.
 */
#include "clock/date_texts.hpp"

#include <array>
#include <string>

#include "devices/console.hpp"

namespace nb {

namespace {

// Three letters a day without separators, Sunday first to match day_of_week 0: day 2 starts at
// offset 6, "Tue".
const Text DAY_ABBREVIATIONS = "SunMonTueWedThuFriSat";

const std::array<Text, 12> MONTH_NAMES = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// Pads but does not cut: 5 becomes "05", 12 stays "12".
Text two_digits(std::uint16_t value) {
    const Text digits = std::to_string(value);
    return value < 10 ? "0" + digits : digits;
}

}  // namespace

Text date_text() {
    const CalendarDate d = get_date();
    // The three letters from 1-based position 3d + 1.
    const Text day_name = DAY_ABBREVIATIONS.substr(3U * (d.day_of_week % 7U), 3);
    // Month 4 takes index 3, "April"; a month outside 1 to 12 gives an empty name instead of an
    // index outside the array.
    const Text month_name = (d.month >= 1 && d.month <= 12) ? MONTH_NAMES[d.month - 1U] : Text();
    return day_name + " " + std::to_string(d.day) + "-" + month_name + "-" + std::to_string(d.year);
}

Text time_text() {
    const ClockTime t = get_time();
    return two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
}

void write_date_time() {
    write_text("DATE: ");
    write_text(date_text());
    write_text(" ");
    write_text(time_text());
}

}  // namespace nb
