// The player's times, turn by turn: the game's moments (game/turn_listener.hpp) timed by the
// session's clock, each hit handed on as a row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game/turn_listener.hpp"
#include "session/session.hpp"
#include "times/times_csv.hpp"
#include "times/times_file.hpp"

namespace nb::times {

class TurnTimes : public TurnListener {
  public:
    using RowTaker = std::function<void(const TimesRow&)>;
    // `clock` is the one the session reads (its local time dates each turn).
    TurnTimes(const host::Session& session, host::SessionClock& clock, RowTaker take_row);

    // Whether the turns are over (the farewell is on its way).
    bool game_over() const { return game_over_; }

    // TurnListener
    void turn_began(int turn, std::int16_t target) override;
    void wrong_press() override { ++row_.wrong_presses; }
    void hit(std::int32_t shown_hundredths) override;
    void run_ended() override { game_over_ = true; }

  private:
    const host::Session& session_;
    host::SessionClock& clock_;
    RowTaker take_row_;
    TimesRow row_;
    std::uint64_t turn_start_us_ = 0;
    bool game_over_ = false;
};

// While it lives, every hit of the game is a row in `file`; with no file, nothing is kept.
class TimesKept {
  public:
    TimesKept(const host::Session& session, host::SessionClock& clock, TimesFile* file);

  private:
    std::optional<TurnTimes> times_;
    ListeningToTurns listening_;
};

}  // namespace nb::times
