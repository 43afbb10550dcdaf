// What the benchmarks share: the clock, CPU time of a process, statistics, the table of figures
// and their command line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// How much each benchmark measures: the options both take (each sets its own defaults).
struct Amounts {
    int clicks;          // clicks per click session
    int start_runs;      // start-up runs of each program
    double idle_s;       // length of each CPU measurement
    int idle_windows;    // measurements of a waiting turn beside the floor
    std::uint64_t seed;  // of the clicks' random moments
};

// A benchmark's command line: options NAME=VALUE and flags NAME, each bound to the setting it
// sets. An argument that is no option, or a value that is not the number it must be, is one line
// on standard error, then the usage.
class Options {
  public:
    explicit Options(std::string program) : program_(std::move(program)) {}

    void add(const char* name, std::string& to);
    void add(const char* name, int& to);
    void add(const char* name, double& to);
    void add(const char* name, std::uint64_t& to);
    void add(const char* name, std::vector<int>& to);  // N,N,...
    void add(Amounts& to);  // --clicks=N --start-runs=N --idle-seconds=S --idle-windows=N --seed=N
    void flag(const char* name, std::function<void()> on);

    // Sets what the arguments say; false (after the message) when one is wrong.
    bool parse(int argc, char** argv) const;

  private:
    struct Option {
        std::string name;
        std::string value;  // its usage's VALUE; empty for a flag
        std::function<bool(const std::string&)> set;
    };
    void add_option(const char* name, const char* value,
                    std::function<bool(const std::string&)> set);

    std::string program_;
    std::vector<Option> options_;
};

}  // namespace nb::bench
