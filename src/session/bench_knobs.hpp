// Knobs for the benchmarks, read from the environment. None of them is set in play and none
// shows anywhere a player looks; BENCHMARKS.md describes them.
//
//   NUMBLITZ_TIMING_TRACE=FILE      the host writes its timing trace to FILE (see timing_trace.hpp)
//   NUMBLITZ_POLL_WAIT=off          polls never wait for input: the loop spins as it did on the PC
//   NUMBLITZ_END_AT_FIRST_SCREEN=1  the session ends at the first poll in the 40-column mode,
//                                   right after the first game screen has been presented
#pragma once

#include <string>

namespace nb::host {

struct BenchKnobs {
    std::string trace_path;  // empty: no trace
    bool poll_wait = true;
    bool end_at_first_screen = false;
};

BenchKnobs bench_knobs_from_environment();

}  // namespace nb::host
