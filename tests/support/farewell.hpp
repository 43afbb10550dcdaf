// The farewell line as the tests read it, whatever date and time of day the program ran at:
// " Bye, bye ...  DATE: Tue 5-January-2027 02:09:38   ELAPSED: 00:00:01.23", and the other
// moments a run shows. Under faketime (the end-to-end tests' runs at fixed moments: libfaketime
// preloaded, FAKETIME set to "@2027-09-30 23:59:59", the program's wall clock starting there)
// each must be that moment or a little after: a run where faketime did nothing fails.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

namespace nb::test {

inline constexpr const char* FAREWELL_START = " Bye, bye ...  DATE: ";

namespace farewell_detail {

inline const std::array<std::string, 12> MONTHS = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};

// Seconds of a local date and time, counted as if every day had 86400 of them.
inline std::chrono::seconds local_seconds(const std::chrono::year_month_day& date, int hour,
                                          int minute, int second) {
    return std::chrono::sys_days(date).time_since_epoch() + std::chrono::hours(hour) +
           std::chrono::minutes(minute) + std::chrono::seconds(second);
}

// What a farewell shows: its date and time of day, and the elapsed time in whole seconds.
struct Shown {
    std::chrono::seconds at;
    std::chrono::seconds elapsed;
};

// The farewell's parts if `line` is a whole farewell and nothing else: every part of the date
// and the times in its form and range, and the weekday the one its day, month and year fall on.
inline std::optional<Shown> shown(const std::string& line) {
    static const std::regex form(
        " Bye, bye \\.\\.\\.  DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) ([1-9]|[12][0-9]|3[01])-"
        "(January|February|March|April|May|June|July|August|September|October|November|"
        "December)-([0-9]{4}) ([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])   "
        "ELAPSED: ([0-9]{2}):([0-5][0-9]):([0-5][0-9])\\.[0-9]{2}");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return std::nullopt;
    const auto number = [&](std::size_t i) { return std::stoi(m[i].str()); };
    const auto month = static_cast<unsigned>(std::find(MONTHS.begin(), MONTHS.end(), m[3].str()) -
                                             MONTHS.begin() + 1);
    const std::chrono::year_month_day date{std::chrono::year(number(4)), std::chrono::month(month),
                                           std::chrono::day(static_cast<unsigned>(number(2)))};
    if (!date.ok()) return std::nullopt;
    const std::string days = "SunMonTueWedThuFriSat";
    const std::chrono::weekday weekday{std::chrono::sys_days(date)};
    if (days.substr(3 * weekday.c_encoding(), 3) != m[1].str()) return std::nullopt;
    return Shown{local_seconds(date, number(5), number(6), number(7)),
                 std::chrono::hours(number(8)) + std::chrono::minutes(number(9)) +
                     std::chrono::seconds(number(10))};
}

}  // namespace farewell_detail

// Whether `line` is a whole farewell and nothing else (farewell_detail::shown).
inline bool whole_farewell(const std::string& line) {
    return farewell_detail::shown(line).has_value();
}

// The fixed moment this run's program starts at, when FAKETIME asks for one; an error when
// FAKETIME is set in a form the tests do not read.
struct FixedMoment {
    std::optional<std::chrono::seconds> at;
    std::string error;
};
inline FixedMoment fixed_moment() {
    const char* asked = std::getenv("FAKETIME");
    if (asked == nullptr) return {};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char end = 0;
    if (std::sscanf(asked, "@%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &end) != 6) {
        return {std::nullopt, std::string("FAKETIME is not \"@YYYY-MM-DD hh:mm:ss\": ") + asked};
    }
    const std::chrono::year_month_day fixed{std::chrono::year(y),
                                            std::chrono::month(static_cast<unsigned>(mo)),
                                            std::chrono::day(static_cast<unsigned>(d))};
    return {farewell_detail::local_seconds(fixed, h, mi, s), ""};
}

// What is wrong with a moment of a run, the program's start or a later one, empty when nothing:
// in a run at a fixed moment, it must lie from the fixed one (the program reads its clock as it
// starts, within moments of it; shown times are cut to the second) to a few minutes after it.
inline std::string moment_fault(std::chrono::seconds at, const std::string& shown) {
    const FixedMoment fixed = fixed_moment();
    if (!fixed.error.empty()) return fixed.error;
    if (!fixed.at ||
        (at >= *fixed.at - std::chrono::seconds(2) && at <= *fixed.at + std::chrono::minutes(5))) {
        return "";
    }
    return shown + " is not of a run that started at FAKETIME " + std::getenv("FAKETIME") +
           " (is libfaketime preloaded?)";
}

// What is wrong with a farewell line, empty when nothing: it is not a whole farewell, or, in a
// run at a fixed moment, the moment it shows less the time it ran is not the fixed one.
inline std::string farewell_fault(const std::string& line) {
    const std::optional<farewell_detail::Shown> shown = farewell_detail::shown(line);
    if (!shown) return "not a whole farewell: \"" + line + "\"";
    return moment_fault(shown->at - shown->elapsed, "the farewell \"" + line + "\"");
}

// What is wrong with a local time written "2027-09-30T23:59:59" (the times file's), empty when
// nothing: it is not a date and time, or not of a run at the fixed moment (moment_fault).
inline std::string iso_moment_fault(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &end) !=
        6) {
        return "not a date and time: \"" + text + "\"";
    }
    const std::chrono::year_month_day date{std::chrono::year(y),
                                           std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return "not a date and time: \"" + text + "\"";
    return moment_fault(farewell_detail::local_seconds(date, h, mi, s), "\"" + text + "\"");
}

}  // namespace nb::test
