/*
 * Turns three environment variables into the benchmark settings, treating an unset variable like
 * an empty one.
 */
#include "session/bench_knobs.hpp"

#include <cstdlib>
#include <string_view>

namespace nb::host {

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

BenchKnobs bench_knobs_from_environment() {
    BenchKnobs k;
    k.trace_path = std::string(environment("NUMBLITZ_TIMING_TRACE"));
    // Only the exact text "off" stops the waiting; unset, "OFF" or "0" all leave it on.
    k.poll_wait = environment("NUMBLITZ_POLL_WAIT") != "off";
    k.end_at_first_screen = environment("NUMBLITZ_END_AT_FIRST_SCREEN") == "1";
    return k;
}

}  // namespace nb::host
