// The window's wait: until a moment on the monotonic clock, a message for the thread's windows,
// or a stop (the console's Ctrl+C, its close), whichever comes first; the moment is kept by a
// WaitTimer.
#pragma once

#include <windows.h>

#include <cstdint>

#include "session/wait_timer.hpp"

namespace nb::host {

class DeadlineWait {
  public:
    // Waits at most wait_us (Frontend::FOREVER: no limit) for a message or a stop; returns at
    // once when a message is waiting that no earlier call has seen.
    void wait(std::uint64_t wait_us);

  private:
    WaitTimer timer_;
};

}  // namespace nb::host
