#include "bench_support.hpp"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "session/real_clock.hpp"

namespace nb::bench {

std::uint64_t now_us() {
    return host::monotonic_us();
}

namespace {

// The sum, over every thread of a process, of the number after the ':' of the line that begins
// with `name` in the thread's file `file` (/proc/PID/task/TID/FILE); nothing when no thread
// has that line.
std::optional<double> sum_over_threads(pid_t pid, const char* file, const char* name) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    bool any = false;
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + e->d_name + "/" + file);
            std::string line;
            while (std::getline(in, line)) {
                if (line.rfind(name, 0) != 0) continue;
                total += std::stod(line.substr(line.find(':') + 1));
                any = true;
            }
        }
        closedir(d);
    }
    if (!any) return std::nullopt;
    return total;
}

}  // namespace

std::optional<double> cpu_ns(pid_t pid) {
    if (const auto ms = sum_over_threads(pid, "sched", "se.sum_exec_runtime")) return *ms * 1e6;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close_paren + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<std::uint64_t> voluntary_switches(pid_t pid) {
    const auto n = sum_over_threads(pid, "status", "voluntary_ctxt_switches:");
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
