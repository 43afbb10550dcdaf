/*
 * Supplies the benchmarks with readings, statistics, table output and command-line parsing.
 * Readings of a process go through one helper that adds up a number from each thread's /proc file,
 * and they come back empty rather than zero when the kernel shows nothing. Options keeps a list of
 * named setters: the add overloads and flag fill it, and parse then looks up each argument there
 * and runs its setter. The setters write straight into the caller's variables, so those must
 * outlive the Options object.
 */
#include "bench_support.hpp"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <type_traits>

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
    // Kept apart from the total, so that threads which truly sum to 0 differ from a file that gave
    // no number.
    bool any = false;
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(tasks + "/" + e->d_name + "/" + file);
            // A thread may end between the listing and the open; its stream then fails, `read`
            // gives nothing and the thread is left out.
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
            // The name must stand at the very start of the line, so "voluntary_ctxt_switches:"
            // does not match the "nonvoluntary_ctxt_switches:" line. stod skips the blanks after
            // the colon.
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
    // The second source is tried only when no thread gave a number here; the two are never mixed
    // in one sum.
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
    // NaN makes every <= comparison false, so a table row that tests such a figure comes out as
    // FAIL.
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    // p must lie in 0 to 100, or the indexes leave the vector. For {1, 2, 4, 10} and p = 50 the
    // rank is 1.5, lo is 1, hi is 2, and the result is 2 + (4 - 2) * 0.5 = 3.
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

namespace {

// The whole of `text` as a number of type T (no sign for an unsigned one); nothing otherwise.
template <typename T>
std::optional<T> number_from(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        char* stop = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would look like a failure.
        errno = 0;
        value = static_cast<T>(std::strtod(text.c_str(), &stop));
        if (text.empty() || stop != end || errno != 0) return std::nullopt;
    } else {
        // from_chars stops at the first character that does not fit: "12x" leaves stop before end
        // and is refused.
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || stop != end || error != std::errc{}) return std::nullopt;
    }
    return value;
}

// A setter that holds `to` by reference and leaves it unchanged when the text is refused.
template <typename T>
std::function<bool(const std::string&)> sets(T& to) {
    return [&to](const std::string& text) {
        const std::optional<T> value = number_from<T>(text);
        if (value) to = *value;
        return value.has_value();
    };
}

}  // namespace

void Options::add_option(const char* name, const char* value,
                         std::function<bool(const std::string&)> set) {
    // An empty value marks a flag; parse relies on this to tell whether an argument needs '='.
    options_.push_back({name, value, std::move(set)});
}

void Options::add(const char* name, std::string& to) {
    add_option(name, "PATH", [&to](const std::string& text) {
        to = text;
        return true;
    });
}

void Options::add(const char* name, int& to) {
    add_option(name, "N", sets(to));
}

void Options::add(const char* name, std::uint64_t& to) {
    add_option(name, "N", sets(to));
}

void Options::add(const char* name, double& to) {
    add_option(name, "S", sets(to));
}

void Options::add(const char* name, std::vector<int>& to) {
    add_option(name, "N,...", [&to](const std::string& text) {
        // Collected aside, so a bad item leaves the setting as it was: "2,3" gives {2, 3}, while
        // "2,,3" fails at its empty item.
        std::vector<int> list;
        std::istringstream items(text);
        for (std::string item; std::getline(items, item, ',');) {
            const std::optional<int> n = number_from<int>(item);
            if (!n) return false;
            list.push_back(*n);
        }
        to = list;
        return !list.empty();
    });
}

void Options::add(Amounts& to) {
    add("--clicks", to.clicks);
    add("--start-runs", to.start_runs);
    add("--idle-seconds", to.idle_s);
    add("--idle-windows", to.idle_windows);
    add("--seed", to.seed);
}

void Options::flag(const char* name, std::function<void()> on) {
    // The text is ignored, since parse calls a flag's setter only when the argument has no '='.
    add_option(name, "", [on = std::move(on)](const std::string&) {
        on();
        return true;
    });
}

// Stops at the first wrong argument; settings from the arguments before it stay changed. When a
// name is repeated, the last value wins.
bool Options::parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Cuts at the first '=' only, so a path may contain more of them. Without one, find gives
        // npos and the name is the whole argument.
        const std::string name = argument.substr(0, argument.find('='));
        const auto option = std::find_if(options_.begin(), options_.end(),
                                         [&](const Option& o) { return o.name == name; });
        const bool has_value = name.size() < argument.size();
        std::string problem;
        // The end test must come first, as the iterator is read after it. The second test refuses
        // both a flag given a value and an option given none.
        if (option == options_.end() || has_value == option->value.empty()) {
            problem = "unknown option " + argument;
        } else if (!option->set(has_value ? argument.substr(name.size() + 1) : "")) {
            // Reached only with a value present, because flag setters return true: "--clicks=ten"
            // reports "--clicks wants N, not ten".
            problem = option->name + " wants " + option->value + ", not " +
                      argument.substr(name.size() + 1);
        }
        if (!problem.empty()) {
            std::string usage = "usage: " + program_;
            for (const Option& o : options_) {
                usage += " [" + o.name + (o.value.empty() ? "" : "=" + o.value) + "]";
            }
            std::fprintf(stderr, "%s: %s\n%s\n", program_.c_str(), problem.c_str(), usage.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace nb::bench
