#include "hosts/plain/plain_host.hpp"

#include <ctime>
#include <utility>

#include "run/lifecycle.hpp"
#include "text/screen_text.hpp"

namespace nb::host {

PlainHost::PlainHost() : session_(*this, clock_, nullptr) {
    // Without a mouse driver the program stops as soon as it sets up the game, in the
    // 40-column mode: that is how the game is told from the reports.
    pc().mouse().set_installed(false);
}

void PlainHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>&) {
    if (until_us == FOREVER) {
        // No key will ever come: the break key ends the wait.
        waits_for_a_key_ = true;
        return;
    }
    const std::uint64_t now = clock_.now_us();
    if (until_us <= now) return;
    const std::uint64_t wait = until_us - now;
    const timespec t{static_cast<time_t>(wait / 1'000'000),
                     static_cast<long>(wait % 1'000'000) * 1000};
    nanosleep(&t, nullptr);
}

SessionSignals PlainHost::take_signals() {
    SessionSignals s;
    s.break_key = std::exchange(waits_for_a_key_, false);
    return s;
}

bool PlainHost::run(std::vector<Text> arguments, int& exit_code, std::string& text) {
    exit_code = run_program(pc(), std::move(arguments));
    if (pc().video().mode() == pc::MODE_40X25_COLOUR) return false;
    text = screen_text(pc().video(), ScreenTextForm::report);
    return true;
}

}  // namespace nb::host
