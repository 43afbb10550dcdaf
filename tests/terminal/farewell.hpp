// The farewell line as the end-to-end tests read it off the terminal, whatever date and time of
// day the program ran at: " Bye, bye ...  DATE: Tue 5-January-2027 02:09:38   ELAPSED:
// 00:00:01.23".
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <regex>
#include <string>

namespace nb::test {

inline constexpr const char* FAREWELL_START = " Bye, bye ...  DATE: ";

// Whether `line` is a whole farewell and nothing else: every part of the date and the times in
// its form and range, and the weekday the one its day, month and year fall on.
inline bool whole_farewell(const std::string& line) {
    static const std::regex form(
        " Bye, bye \\.\\.\\.  DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) ([1-9]|[12][0-9]|3[01])-"
        "(January|February|March|April|May|June|July|August|September|October|November|"
        "December)-([0-9]{4}) ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]   "
        "ELAPSED: [0-9]{2}:[0-5][0-9]:[0-5][0-9]\\.[0-9]{2}");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return false;
    static const std::array<std::string, 12> months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    static const std::string days = "SunMonTueWedThuFriSat";
    const auto month = static_cast<unsigned>(std::find(months.begin(), months.end(), m[3].str()) -
                                             months.begin() + 1);
    const std::chrono::year_month_day date{
        std::chrono::year(std::stoi(m[4].str())), std::chrono::month(month),
        std::chrono::day(static_cast<unsigned>(std::stoi(m[2].str())))};
    if (!date.ok()) return false;
    const std::chrono::weekday weekday{std::chrono::sys_days(date)};
    return days.substr(3 * weekday.c_encoding(), 3) == m[1].str();
}

}  // namespace nb::test
