#include "bench_support.hpp"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "session/real_clock.hpp"

namespace nb::bench {

std::uint64_t now_us() {
    return host::monotonic_us();
}

namespace {

// Calls `read` with the open file `file` of each thread of a process (/proc/PID/task/TID/FILE)
// and sums what it gives; nothing when no thread gave anything.
template <typename Read>
std::optional<double> sum_over_threads(pid_t pid, const char* file, Read read) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    bool any = false;
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + e->d_name + "/" + file);
            if (const std::optional<double> x = read(in)) {
                total += *x;
                any = true;
            }
        }
        closedir(d);
    }
    if (!any) return std::nullopt;
    return total;
}

// The number after the ':' of the line of a thread's file that begins with `name`.
auto field(const char* name) {
    return [name](std::istream& in) -> std::optional<double> {
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(name, 0) == 0) return std::stod(line.substr(line.find(':') + 1));
        }
        return std::nullopt;
    };
}

}  // namespace

std::optional<double> cpu_ns(pid_t pid) {
    // The scheduler's own sum of each thread's time on a processor, in ns: the first number of
    // /proc/PID/task/TID/schedstat, or "se.sum_exec_runtime" (ms, to the ns) in its sched file.
    // Never the clock ticks of /proc/PID/stat: at 10 ms each, a waiting turn's 50 ms or so of
    // CPU in an 8 s window would be counted to within a fifth.
    const auto first_number = [](std::istream& in) -> std::optional<double> {
        double ns = 0;
        if (in >> ns) return ns;
        return std::nullopt;
    };
    if (const auto ns = sum_over_threads(pid, "schedstat", first_number)) return ns;
    if (const auto ms = sum_over_threads(pid, "sched", field("se.sum_exec_runtime"))) {
        return *ms * 1e6;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> voluntary_switches(pid_t pid) {
    const auto n = sum_over_threads(pid, "status", field("voluntary_ctxt_switches:"));
    if (!n) return std::nullopt;
    return static_cast<std::uint64_t>(*n);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const double rank = p / 100.0 * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(rank));
    const auto hi = static_cast<std::size_t>(std::ceil(rank));
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

std::string fixed(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

void print_table(const std::vector<Row>& rows, const std::string& goal_heading) {
    std::printf("| figure | measured | %s | result |\n", goal_heading.c_str());
    std::printf("|---|---|---|---|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(), r.goal.c_str(),
                    r.pass ? "pass" : "FAIL");
    }
}

std::optional<std::string> option_value(const std::string& argument, const char* name) {
    const std::string prefix = std::string(name) + "=";
    if (argument.rfind(prefix, 0) != 0) return std::nullopt;
    return argument.substr(prefix.size());
}

}  // namespace nb::bench
