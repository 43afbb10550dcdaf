/*
 * Sleeps in one system call on the stop event, the timer and the thread's messages together; the
 * caller is not told which of them ended the wait.
 */
#include "hosts/win32_window/deadline_wait.hpp"

#include <algorithm>

#include "session/session.hpp"
#include "session/stop_signals.hpp"

namespace nb::host {

void DeadlineWait::wait(std::uint64_t wait_us) {
    HANDLE handles[2];
    DWORD count = 0;
    if (void* stops = stop_signals::wake_event(); stops != nullptr) {
        handles[count++] = static_cast<HANDLE>(stops);
    }
    DWORD timeout_ms = INFINITE;
    // The limit is in whole ms: 1500 us gives (1500 + 999) / 1000 = 2, and 3 when the timer
    // exists.
    if (wait_us != Frontend::FOREVER) {
        if (void* timer = timer_.set(wait_us); timer != nullptr) {
            handles[count++] = static_cast<HANDLE>(timer);
        }
        // Without a timer (or as its backstop) the wait's own limit, rounded up.
        timeout_ms =
            static_cast<DWORD>(std::min<std::uint64_t>((wait_us + 999) / 1000, INFINITE - 1) +
                               (timer_.exists() ? 1 : 0));
    }
    MsgWaitForMultipleObjectsEx(count, handles, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace nb::host
