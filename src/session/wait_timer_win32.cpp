#include "session/wait_timer.hpp"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace nb::host {

namespace {

// CreateWaitableTimerExW's flag for a high-resolution timer; older systems refuse it.
constexpr DWORD TIMER_HIGH_RESOLUTION = 0x00000002;

}  // namespace

WaitTimer::WaitTimer() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        fine_ticks_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

WaitTimer::~WaitTimer() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (fine_ticks_) timeEndPeriod(1);
}

void* WaitTimer::set(std::uint64_t wait_us) {
    if (timer_ == nullptr) return nullptr;
    // A relative due time, in 100 ns units, negative.
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(std::min<std::uint64_t>(
        wait_us * 10, static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())));
    return SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0 ? timer_ : nullptr;
}

}  // namespace nb::host
