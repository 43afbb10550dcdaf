// The window's wait: until a moment on the monotonic clock, a message for the thread's windows,
// or a stop (the console's Ctrl+C, its close), whichever comes first. A high-resolution
// waitable timer makes the moment honest where Windows has one (Windows 10 1803 on); elsewhere
// the system's timer is asked for 1 ms ticks while the wait exists.
#pragma once

#include <windows.h>

#include <cstdint>

namespace nb::host {

class DeadlineWait {
  public:
    DeadlineWait();
    ~DeadlineWait();
    DeadlineWait(const DeadlineWait&) = delete;
    DeadlineWait& operator=(const DeadlineWait&) = delete;

    // Waits at most wait_us (Frontend::FOREVER: no limit) for a message or a stop; returns at
    // once when a message is waiting that no earlier call has seen.
    void wait(std::uint64_t wait_us);

  private:
    HANDLE timer_ = nullptr;
    bool fine_ticks_ = false;  // timeBeginPeriod(1) in force
};

}  // namespace nb::host
