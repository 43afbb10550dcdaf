// The benchmarks' build of the game (numblitz_observed) is the game's own entry point with this
// linked in: before main runs, it installs the timing trace (timing_trace.hpp), with the knobs
// its environment sets, as the observer of every session the program makes.
#include "session/session_observer.hpp"
#include "timing_trace.hpp"

namespace {

nb::bench::TimingTrace& observer() {
    static nb::bench::TimingTrace trace(nb::bench::bench_knobs_from_environment());
    return trace;
}

[[maybe_unused]] const bool installed = [] {
    nb::host::install_session_observer(&observer());
    return true;
}();

}  // namespace
