// The player's times on the page: each hit's row goes to the page as it comes, and once a
// game's farewell shows, the page draws the run's times and offers them as a CSV file
// (web/times.js is the page's side).
#pragma once

#include "game/turn_listener.hpp"
#include "session/session.hpp"
#include "times/turn_times.hpp"

namespace nb::web {

class PageTimes {
  public:
    // Listens to the turns while it lives. `clock` is the one the session reads.
    PageTimes(const host::Session& session, host::SessionClock& clock);
    PageTimes(const PageTimes&) = delete;
    PageTimes& operator=(const PageTimes&) = delete;

    // The program has ended and its last screen shows: after a game's farewell the page shows
    // the times (nothing after a report, the help or a stop during the game).
    void program_ended();

  private:
    times::TurnTimes times_;
    ListeningToTurns listening_;
};

}  // namespace nb::web
