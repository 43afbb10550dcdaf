// Whoever watches a session at its moments: the benchmarks' timing trace and knobs (bench/),
// tests. In play there is none, and the session calls nothing.
//
// The session tells its observer when the program reads the time of day, when a press comes
// while the program polls and when the program reads the mouse, whenever it has presented the
// PC's screen, when the game's screen is first shown, and at each key check where a pass may
// wait for input. Each call comes at that moment, in the session's own order, on the thread the
// program runs on.
#pragma once

#include <cstdint>

#include "pc/machine.hpp"

namespace nb::host {

class SessionClock;

class SessionObserver {
  public:
    virtual ~SessionObserver() = default;

    // The program read the time of day: the reading stands for the monotonic time at_us and
    // gave `time`.
    virtual void clock_read(const pc::Machine& /*pc*/, std::uint64_t /*at_us*/,
                            const pc::LocalTime& /*time*/) {}
    // A button went down while the program polled; the front end read it at read_us.
    virtual void press_taken(std::uint64_t /*read_us*/) {}
    // The program read the mouse's position and buttons.
    virtual void mouse_read(const pc::Machine& /*pc*/) {}
    // The PC's screen (or the host's own) has just been presented, at a hand-over.
    virtual void presented(const pc::Machine& /*pc*/) {}
    // The game's screen has just been presented for the first time. May end the session by
    // throwing SessionEnd.
    virtual void game_screen_shown(const pc::Machine& /*pc*/) {}
    // A key check ends a pass and would wait for input until until_us (0: not at all); gives the
    // wait to make instead.
    virtual std::uint64_t key_check_wait(SessionClock& /*clock*/, std::uint64_t until_us) {
        return until_us;
    }
};

// The observer of every session made from now on; none (nullptr) unless a program that is not
// the game as played installs one before its first session, as the benchmarks' build does.
void install_session_observer(SessionObserver* observer);
SessionObserver* installed_session_observer();

}  // namespace nb::host
