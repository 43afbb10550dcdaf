// What the benchmarks share: the clock, CPU time of a process, statistics, the table of figures
// and their options.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nb::bench {

// CLOCK_MONOTONIC in µs: the clock the program's timing trace is on.
std::uint64_t now_us();

// CPU time of every thread of a process, in ns: the scheduler's own sum (user + system time to
// the ns); nothing where the kernel does not show it.
std::optional<double> cpu_ns(pid_t pid);

// How often every thread of a process has given up the processor to wait (its wake-ups), so far.
std::optional<std::uint64_t> voluntary_switches(pid_t pid);

// The p-th percentile (0-100) of the values, interpolated between the two nearest; NaN for none.
double percentile(std::vector<double> v, double p);
std::string fixed(double x, int decimals);

// One figure of a table: what was measured beside its reference or goal.
struct Row {
    std::string figure;
    std::string measured;
    std::string goal;
    bool pass;
};
// The rows as a Markdown table; goal_heading names the third column.
void print_table(const std::vector<Row>& rows, const std::string& goal_heading);

// The value of an argument NAME=VALUE, if the argument is that option.
std::optional<std::string> option_value(const std::string& argument, const char* name);

}  // namespace nb::bench
