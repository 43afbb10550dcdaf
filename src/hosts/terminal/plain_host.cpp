#include "hosts/terminal/plain_host.hpp"

#include <ctime>

#include "hosts/terminal/plain_lines.hpp"
#include "hosts/terminal/real_clock.hpp"
#include "run/lifecycle.hpp"

namespace nb::host {

PlainHost::PlainHost() : machine_(*this) {
    // Without a mouse driver the program stops as soon as it sets up the game, in the
    // 40-column mode: that is how the game is told from the reports.
    machine_.mouse().set_installed(false);
}

std::uint64_t PlainHost::now_us() {
    return monotonic_us();
}

pc::LocalTime PlainHost::local_time() {
    return local_time_now();
}

void PlainHost::sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) {
    switch (why) {
        case pc::SyncReason::key_wait:
            // No key will ever come: the break key ends the wait.
            pc.request_break();
            break;
        case pc::SyncReason::delay:
            while (now_us() < deadline_us) {
                const std::uint64_t wait = deadline_us - now_us();
                const timespec t{static_cast<time_t>(wait / 1'000'000),
                                 static_cast<long>(wait % 1'000'000) * 1000};
                nanosleep(&t, nullptr);
            }
            break;
        case pc::SyncReason::poll:
        case pc::SyncReason::stop:
            break;
    }
    pc.speaker().take_changes();
    pc.take_bells();
}

bool PlainHost::run(std::vector<Text> arguments, int& exit_code, std::string& text) {
    exit_code = run_program(machine_, std::move(arguments));
    if (machine_.video().mode() == pc::MODE_40X25_COLOUR) return false;
    text = screen_lines(machine_.video(), nullptr, pc::ATTR_NORMAL, false);
    return true;
}

}  // namespace nb::host
