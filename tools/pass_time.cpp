// How long a waiting program runs in each pass of its loop after it wakes, loaded into it with
// LD_PRELOAD (built with -DNUMBLITZ_BENCH=ON as BUILD_DIR/tools/libnumblitz_pass_time.so):
//
//     PASS_TIME_OUT=FILE LD_PRELOAD=BUILD_DIR/tools/libnumblitz_pass_time.so PROGRAM ...
//
// It stands between the program and the C library's ppoll and write. A pass is the time from a
// ppoll that ended by its timeout (the program slept and woke) to the program's next ppoll, its
// writes left out (a write to a terminal costs the same in every program that writes to one);
// the writes' own time is counted apart. Every 1,000 passes it appends a line to FILE:
//
//     passes N: pass p10 A p25 B median C p75 D p90 E us; write median F us
//
// on the processor's time-stamp counter, taken against CLOCK_MONOTONIC. This is wall time while
// the program runs, so pin it to a processor of its own (taskset) for a figure without the
// scheduler's turns in it. tools/pass_footprint.sh counts what such a pass touches.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using PpollFunction = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

constexpr std::size_t PASSES = 1000;

PpollFunction next_ppoll = nullptr;
WriteFunction next_write = nullptr;
std::uint64_t woke = 0;       // the counter when the last ppoll ended by its timeout; 0: none
std::uint64_t in_writes = 0;  // of the pass so far
std::array<std::uint64_t, PASSES> passes{};
std::array<std::uint64_t, PASSES> writes{};
std::size_t count = 0;
std::uint64_t start_ticks = 0;
timespec start_time{};

void report() {
    const char* path = std::getenv("PASS_TIME_OUT");
    if (path == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ns = static_cast<double>(now.tv_sec - start_time.tv_sec) * 1e9 +
                      static_cast<double>(now.tv_nsec - start_time.tv_nsec);
    const double ticks_per_us = static_cast<double>(__rdtsc() - start_ticks) / ns * 1e3;
    std::array<std::uint64_t, PASSES> p = passes;
    std::array<std::uint64_t, PASSES> w = writes;
    std::sort(p.begin(), p.end());
    std::sort(w.begin(), w.end());
    const auto us = [&](const std::array<std::uint64_t, PASSES>& v, std::size_t percent) {
        return static_cast<double>(v[PASSES * percent / 100]) / ticks_per_us;
    };
    if (std::FILE* out = std::fopen(path, "a")) {
        std::fprintf(out,
                     "passes %zu: pass p10 %.2f p25 %.2f median %.2f p75 %.2f p90 %.2f us; write "
                     "median %.2f us\n",
                     count, us(p, 10), us(p, 25), us(p, 50), us(p, 75), us(p, 90), us(w, 50));
        std::fclose(out);
    }
}

}  // namespace

extern "C" {

__attribute__((constructor)) static void pass_time_start() {
    next_ppoll = reinterpret_cast<PpollFunction>(dlsym(RTLD_NEXT, "ppoll"));
    next_write = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    start_ticks = __rdtsc();
    clock_gettime(CLOCK_MONOTONIC, &start_time);
}

int ppoll(pollfd* fds, nfds_t n, const timespec* timeout, const sigset_t* mask) {
    const std::uint64_t now = __rdtsc();
    if (woke != 0) {
        passes[count % PASSES] = now - woke - in_writes;
        writes[count % PASSES] = in_writes;
        if (++count % PASSES == 0) report();
    }
    const int ready = next_ppoll(fds, n, timeout, mask);
    woke = ready == 0 && timeout != nullptr ? __rdtsc() : 0;
    in_writes = 0;
    return ready;
}

ssize_t write(int fd, const void* bytes, size_t size) {
    const std::uint64_t before = __rdtsc();
    const ssize_t n = next_write(fd, bytes, size);
    in_writes += __rdtsc() - before;
    return n;
}

}  // extern "C"
