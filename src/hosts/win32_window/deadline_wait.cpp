#include "hosts/win32_window/deadline_wait.hpp"

#include <timeapi.h>

#include <limits>

#include "session/session.hpp"
#include "session/stop_signals.hpp"

namespace nb::host {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

}  // namespace

DeadlineWait::DeadlineWait() {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (timer_ == nullptr) {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        fine_ticks_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

DeadlineWait::~DeadlineWait() {
    if (timer_ != nullptr) CloseHandle(timer_);
    if (fine_ticks_) timeEndPeriod(1);
}

void DeadlineWait::wait(std::uint64_t wait_us) {
    HANDLE handles[2];
    DWORD count = 0;
    if (void* stops = stop_signals::wake_event(); stops != nullptr) {
        handles[count++] = static_cast<HANDLE>(stops);
    }
    DWORD timeout_ms = INFINITE;
    if (wait_us != Frontend::FOREVER) {
        if (timer_ != nullptr) {
            // A relative due time, in 100 ns units, negative.
            LARGE_INTEGER due;
            due.QuadPart = -static_cast<LONGLONG>(std::min<std::uint64_t>(
                wait_us * 10, static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())));
            if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) != 0) {
                handles[count++] = timer_;
            }
        }
        // Without a timer (or as its backstop) the wait's own limit, rounded up.
        timeout_ms =
            static_cast<DWORD>(std::min<std::uint64_t>((wait_us + 999) / 1000, INFINITE - 1) +
                               (timer_ != nullptr ? 1 : 0));
    }
    MsgWaitForMultipleObjectsEx(count, handles, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace nb::host
