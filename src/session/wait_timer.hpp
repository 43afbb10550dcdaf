// The waitable timer of a front end's waits on Windows (its source is Windows' alone): a
// high-resolution one where Windows has it (Windows 10 1803 on), which wakes to the tenth of a
// millisecond or so; elsewhere one of the usual resolution, with the system's tick raised to
// 1 ms while it lives (such a timer otherwise wakes on a 15.6 ms tick).
#pragma once

#include <cstdint>

namespace nb::host {

class WaitTimer {
  public:
    WaitTimer();
    ~WaitTimer();
    WaitTimer(const WaitTimer&) = delete;
    WaitTimer& operator=(const WaitTimer&) = delete;

    // A timer could be made.
    bool exists() const { return timer_ != nullptr; }
    // Sets the timer to fire once, wait_us from now: its handle (a HANDLE) to wait on, or
    // nullptr when there is no timer or it could not be set.
    void* set(std::uint64_t wait_us);

  private:
    void* timer_ = nullptr;
    bool fine_ticks_ = false;  // timeBeginPeriod(1) in force
};

}  // namespace nb::host
