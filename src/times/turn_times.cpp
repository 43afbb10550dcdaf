#include "times/turn_times.hpp"

#include <utility>

namespace nb::times {

TurnTimes::TurnTimes(const host::Session& session, host::SessionClock& clock, RowTaker take_row)
    : session_(session), clock_(clock), take_row_(std::move(take_row)) {}

void TurnTimes::turn_began(int turn, std::int16_t target) {
    // The session's last reading is the turn's own: the game has read the clock for it just now.
    turn_start_us_ = session_.last_reading_us();
    row_ = TimesRow{};
    row_.began = clock_.local_time_before(clock_.now_us() - turn_start_us_);
    row_.turn = turn;
    row_.target = target;
}

void TurnTimes::hit(std::int32_t shown_hundredths) {
    // The pass's reading that saw the press stands for the press's own time.
    row_.shown_hundredths = shown_hundredths;
    row_.exact_us = session_.last_reading_us() - turn_start_us_;
    take_row_(row_);
}

TimesKept::TimesKept(const host::Session& session, host::SessionClock& clock, TimesFile* file)
    : times_(file == nullptr
                 ? std::nullopt
                 : std::make_optional<TurnTimes>(
                       session, clock, [file](const TimesRow& row) { file->write(row); })),
      listening_(times_ ? &*times_ : nullptr) {}

}  // namespace nb::times
