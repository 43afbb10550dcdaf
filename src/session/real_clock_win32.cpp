// The clocks on Windows: the performance counter, the system time in 100 ns units, and the
// zone's rules as the system applies them to a moment (what GetLocalTime gives for now).
#include <windows.h>

#include "session/real_clock.hpp"

namespace nb::host {

namespace {

// 100 ns units from 1601-01-01 (the FILETIME epoch) to 1970-01-01.
constexpr std::int64_t EPOCH_IN_FILETIME = 116'444'736'000'000'000;

std::int64_t counter_frequency() {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

}  // namespace

std::uint64_t monotonic_us() {
    static const std::int64_t frequency = counter_frequency();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    // Whole seconds and the rest apart: the product of the count and 10^6 would overflow after
    // some days at a 10 MHz counter.
    const std::int64_t seconds = c.QuadPart / frequency;
    const std::int64_t rest = c.QuadPart % frequency;
    return static_cast<std::uint64_t>(seconds) * 1'000'000U +
           static_cast<std::uint64_t>(rest * 1'000'000 / frequency);
}

std::int64_t real_time_ns() {
    FILETIME t{};
    GetSystemTimePreciseAsFileTime(&t);
    const auto units = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    return (units - EPOCH_IN_FILETIME) * 100;
}

std::uint64_t real_time_us() {
    return static_cast<std::uint64_t>(real_time_ns() / 1000);
}

pc::LocalTime local_time_by_rules(std::int64_t second) {
    const auto units = static_cast<std::uint64_t>(second * 10'000'000 + EPOCH_IN_FILETIME);
    FILETIME file_time{};
    file_time.dwLowDateTime = static_cast<DWORD>(units & 0xFFFF'FFFFU);
    file_time.dwHighDateTime = static_cast<DWORD>(units >> 32);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    FileTimeToSystemTime(&file_time, &utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    pc::LocalTime at;
    at.year = local.wYear;
    at.month = local.wMonth;
    at.day = local.wDay;
    at.day_of_week = local.wDayOfWeek;
    at.hour = local.wHour;
    at.minute = local.wMinute;
    at.second = local.wSecond;
    return at;
}

}  // namespace nb::host
