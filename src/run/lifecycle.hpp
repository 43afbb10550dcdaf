// The program's entry point and the order of start-up and shutdown.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/text.hpp"

namespace nb {

namespace pc {
class Machine;
}

// Bytes that must stay free beyond the 4002 of the screen snapshot.
inline constexpr std::uint32_t MEMORY_MARGIN = 8192;

// Stops with the out-of-memory message unless more than 4002 + MEMORY_MARGIN bytes are free in
// one block; then allocates the run's screen snapshot.
void check_memory(const Text& name, const Text& version, const Text& date);

// Runs the whole program on the PC, as a fresh process would, and returns its exit code.
// Every stop of the program's own ends here, whatever path it took.
int run_program(pc::Machine& machine, std::vector<Text> arguments);

}  // namespace nb
