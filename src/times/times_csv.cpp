#include "times/times_csv.hpp"

#include <cstdio>

namespace nb::times {

std::string times_csv_header() {
    return "began,turn,target,shown_s,exact_ms,wrong_presses\n";
}

// began: ISO 8601 local time, to the second (1998-04-14T09:05:03); shown_s: seconds with two
// decimals, as the best-time box writes them; exact_ms: milliseconds to the microsecond.
std::string times_csv_line(const TimesRow& row) {
    const pc::LocalTime& t = row.began;
    char line[160];
    const int n = std::snprintf(
        line, sizeof line, "%04u-%02u-%02uT%02u:%02u:%02u,%d,%d,%d.%02d,%llu.%03llu,%d\n",
        unsigned{t.year}, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
        unsigned{t.second}, row.turn, row.target, row.shown_hundredths / 100,
        row.shown_hundredths % 100, static_cast<unsigned long long>(row.exact_us / 1000),
        static_cast<unsigned long long>(row.exact_us % 1000), row.wrong_presses);
    return std::string(line, static_cast<std::size_t>(n));
}

}  // namespace nb::times
