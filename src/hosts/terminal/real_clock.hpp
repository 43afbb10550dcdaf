// The machine's clocks as the PC sees them: a monotonic clock in µs, and local date and time.
#pragma once

#include <cstdint>

#include "pc/machine.hpp"

namespace nb::host {

std::uint64_t monotonic_us();
pc::LocalTime local_time_now();

}  // namespace nb::host
