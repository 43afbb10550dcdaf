/*
 * Runs the program on a fake clock with scripted input, so nothing here waits in real time. The
 * host hands itself to the session as front end, clock and speaker output. Polls and waits move
 * the clock on and run the scheduled actions that have come due; the input these bring gathers in
 * arriving_ until take_input passes it on. Speaker changes and bells are recorded on the way, and
 * run collects what is left of them once the program has ended.
 */
#include "hosts/script/script_host.hpp"

#include <algorithm>
#include <utility>

#include "run/lifecycle.hpp"

namespace nb::host {

namespace {

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so that a leap day falls at its end; January and February
    // belong to the year before. 1 January 1970 becomes year 1969, era 4, yoe 369, doy 306 and doe
    // 135080, which gives day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::uint16_t& year, std::uint16_t& month,
                     std::uint16_t& day) {
    z += 719468;
    // Division truncates towards zero, so a negative z is shifted first to land in the era below.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0: doy 306 gives mp 10, which is January, day 1, and the year
    // goes up by one again.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<std::uint16_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<std::uint16_t>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<std::uint16_t>(y + (month <= 2));
}

}  // namespace

ScriptHost::ScriptHost(SessionObserver* observer) : session_(*this, *this, this, observer) {}

void ScriptHost::set_time_of_day(int hour, int minute, int second, int hundredths) {
    // Keeps the fake clock's reading and moves the base so that now reads as given.
    pc::LocalTime base = clock_base_;
    base.hour = static_cast<std::uint16_t>(hour);
    base.minute = static_cast<std::uint16_t>(minute);
    base.second = static_cast<std::uint16_t>(second);
    base.hundredths = static_cast<std::uint16_t>(hundredths);
    clock_base_ = base;
    // The clock restarts at zero while the base keeps its date. Actions already scheduled keep
    // their times, which now count from this new zero.
    now_us_ = 0;
}

void ScriptHost::advance_ms(double ms) {
    // Rounds to the nearest microsecond; ms must not be negative, as the sum is unsigned.
    now_us_ += static_cast<std::uint64_t>(ms * 1000.0 + 0.5);
}

pc::LocalTime ScriptHost::local_time_before(std::uint64_t back_us) {
    // Looking back further than the clock has run stops at its zero.
    const std::uint64_t at_us = now_us_ - std::min(back_us, now_us_);
    const pc::LocalTime& b = clock_base_;
    const std::int64_t base_day = days_from_civil(b.year, b.month, b.day);
    const std::int64_t base_cs =
        ((b.hour * 60LL + b.minute) * 60LL + b.second) * 100LL + b.hundredths;
    const std::int64_t cs = base_cs + static_cast<std::int64_t>(at_us / pc::HUNDREDTH_US);
    // Hundredths past midnight carry into the date: a base of 23:59:59.50 and 100 hundredths more
    // make 8640050, which is the next day at 00:00:00.50.
    const std::int64_t day = base_day + cs / 8'640'000;
    const std::int64_t in_day = cs % 8'640'000;
    pc::LocalTime t;
    civil_from_days(day, t.year, t.month, t.day);
    t.day_of_week = static_cast<std::uint16_t>(((day % 7) + 11) % 7);  // 1 January 1970: Thursday
    t.hour = static_cast<std::uint16_t>(in_day / 360000);
    t.minute = static_cast<std::uint16_t>(in_day / 6000 % 60);
    t.second = static_cast<std::uint16_t>(in_day / 100 % 60);
    t.hundredths = static_cast<std::uint16_t>(in_day % 100);
    return t;
}

void ScriptHost::set_start_screen(std::uint8_t mode, const std::vector<Text>& rows,
                                  std::uint8_t attr, int cursor_column, int cursor_row,
                                  int row_count) {
    auto& video = pc().video();
    video.set_mode(mode);
    video.set_rows(row_count);
    // Every cell is written: missing rows and short lines are filled with blanks in attr, and text
    // beyond the screen's size is dropped.
    for (int r = 0; r < video.rows(); ++r) {
        const Text line =
            r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : Text();
        for (int c = 0; c < video.columns(); ++c) {
            const auto ch = c < static_cast<int>(line.size())
                                ? static_cast<std::uint8_t>(line[static_cast<std::size_t>(c)])
                                : std::uint8_t{' '};
            video.set_cell(c, r, pc::Cell{ch, attr});
        }
    }
    video.set_cursor(cursor_column, cursor_row);
}

std::uint64_t ScriptHost::next_hundredth_us(std::uint64_t after_us) {
    // The fake time of day steps on at every whole hundredth from the clock's zero.
    return (after_us / pc::HUNDREDTH_US + 1) * pc::HUNDREDTH_US;
}

void ScriptHost::type(const Text& codes) {
    for (const char c : codes) {
        arrive(SessionInput::of_key({static_cast<std::uint8_t>(c), 0}, now_us_));
    }
}

void ScriptHost::press_extended(std::uint8_t scan) {
    arrive(SessionInput::of_key({0, scan}, now_us_));
}

void ScriptHost::type_escape_held(std::uint64_t hold_us) {
    // Nothing arrives yet: the Escape becomes a key in take_input once the hold is over, or
    // earlier at a flush. A second call replaces a hold still pending.
    escape_held_until_us_ = now_us_ + hold_us;
}

void ScriptHost::mouse_at(int column, int row) {
    arrive(SessionInput::of_mouse(SessionInput::Action::motion, 0, column, row, now_us_));
}

void ScriptHost::mouse_buttons(std::uint16_t buttons) {
    // Only buttons that differ from buttons_down_ send an event: going from left to left and right
    // together sends one press, of the right button.
    for (const std::uint16_t bit : {pc::BUTTON_LEFT, pc::BUTTON_RIGHT, pc::BUTTON_MIDDLE}) {
        const bool was = (buttons_down_ & bit) != 0;
        const bool is = (buttons & bit) != 0;
        if (was == is) continue;
        arrive(
            SessionInput::of_mouse(is ? SessionInput::Action::press : SessionInput::Action::release,
                                   bit, -1, -1, now_us_));
    }
    buttons_down_ = buttons;
}

void ScriptHost::click_at(int column, int row) {
    mouse_at(column, row);
    // The buttons held before are restored afterwards. If the left one was already down, neither
    // call sees a change and just the motion arrives.
    const std::uint16_t before = buttons_down_;
    mouse_buttons(static_cast<std::uint16_t>(before | pc::BUTTON_LEFT));
    mouse_buttons(before);
}

void ScriptHost::at_ms(double time_ms, std::function<void(ScriptHost&)> action) {
    scheduled_.push_back({static_cast<std::uint64_t>(time_ms * 1000.0 + 0.5), scheduled_order_++,
                          std::move(action)});
    // Actions for the same time run in the order they were scheduled.
    std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const auto& a, const auto& b) {
        return a.time_us != b.time_us ? a.time_us < b.time_us : a.order < b.order;
    });
}

void ScriptHost::run_due_actions() {
    while (!scheduled_.empty() && scheduled_.front().time_us <= now_us_) {
        // The action is taken out of the list before it runs, because it may call at_ms and so
        // change the vector. One that it adds for a time already reached runs in this same loop.
        auto action = std::move(scheduled_.front().action);
        scheduled_.erase(scheduled_.begin());
        action(*this);
    }
}

void ScriptHost::record(const pc::SpeakerChange& change) {
    speaker_changes_.push_back(change);
    // A length of -1 marks a tone still sounding, and the next change ends it, even one to another
    // pitch. 440 Hz at 1000000 us and 0 Hz at 1250000 us give a tone starting at 1000 ms with
    // length 250.
    if (!tones_.empty() && tones_.back().length_ms < 0) {
        tones_.back().length_ms =
            static_cast<double>(change.time_us) / 1000.0 - tones_.back().start_ms;
    }
    if (change.hz != 0) {
        tones_.push_back({change.hz, static_cast<double>(change.time_us) / 1000.0, -1});
    }
}

void ScriptHost::take_records() {
    bells_ += pc().take_bells();
    for (const pc::SpeakerChange& change : pc().speaker().take_changes()) record(change);
}

void ScriptHost::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t) {
    for (const pc::SpeakerChange& change : changes) record(change);
}

void ScriptHost::finish(std::uint64_t) {}

void ScriptHost::count_sync() {
    // Ends a script that would otherwise poll for ever; polls and key waits count towards the
    // limit, delays and stops do not.
    if (++syncs_ > max_syncs) throw ScriptExhausted("the program polled past the script's limit");
}

void ScriptHost::begin_sync(pc::Machine&, pc::SyncReason why) {
    // Kept for wait_for_input, which lets a wait overshoot only during a delay.
    syncing_ = why;
    switch (why) {
        case pc::SyncReason::poll:
            // The pass's own work takes a little time.
            count_sync();
            ++polls_;
            now_us_ += poll_step_us;
            run_due_actions();
            break;
        case pc::SyncReason::key_wait:
            count_sync();
            break;
        case pc::SyncReason::delay:
        case pc::SyncReason::stop:
            break;
    }
    if (on_sync) on_sync(*this, why);
}

void ScriptHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    // Time runs on to the next scripted action, which may bring input, until until_us.
    // An action may also put a key straight into the PC's buffer, press the break key, or leave.
    const std::size_t keys_before = pc().keyboard().size();
    const bool break_before = pc().break_pending();
    while (arriving_.empty() && pc().keyboard().size() == keys_before &&
           pc().break_pending() == break_before && !signals_.leave) {
        // A held Escape comes when its hold is over, as a decoder's wait ends at its timeout.
        if (escape_held_until_us_ && *escape_held_until_us_ <= until_us &&
            (scheduled_.empty() || *escape_held_until_us_ < scheduled_.front().time_us)) {
            // The clock never moves back here, even if the hold ended earlier; take_input below
            // then finds the hold over and delivers the key.
            now_us_ = std::max(now_us_, *escape_held_until_us_);
            break;
        }
        if (!scheduled_.empty() && scheduled_.front().time_us <= until_us) {
            now_us_ = std::max(now_us_, scheduled_.front().time_us);
            run_due_actions();
            // The loop's conditions are checked again, since an action may have brought nothing
            // that ends the wait.
            continue;
        }
        // With no action or Escape left, an endless wait could never finish.
        if (until_us == Frontend::FOREVER) throw ScriptExhausted("the program waits for a key");
        const std::uint64_t late = syncing_ == pc::SyncReason::delay ? delay_overshoot_us : 0;
        now_us_ = std::max(now_us_, until_us + late);
        break;
    }
    take_input(out);
}

void ScriptHost::take_input(std::vector<SessionInput>& out) {
    if (escape_held_until_us_ && *escape_held_until_us_ <= now_us_) {
        // The key carries the time its hold ended, not the time it is collected, and goes ahead of
        // the input in arriving_.
        out.push_back(SessionInput::of_key({27, 0}, *escape_held_until_us_));
        escape_held_until_us_.reset();
    }
    out.insert(out.end(), arriving_.begin(), arriving_.end());
    arriving_.clear();
}

void ScriptHost::take_input_at_flush(std::vector<SessionInput>& out) {
    take_input(out);
    // A hold not yet over is cut short: its Escape comes now, with the present time, after the
    // other input.
    if (escape_held_until_us_) {
        out.push_back(SessionInput::of_key({27, 0}, now_us_));
        escape_held_until_us_.reset();
    }
}

void ScriptHost::present(pc::Machine&) {}

int ScriptHost::run(std::vector<Text> arguments) {
    exit_code_ = run_to_end([&] { return run_program(pc(), std::move(arguments)); }).exit_code;
    // The session finishes before the records are taken, so any bells or speaker changes this
    // leaves in the PC are counted too.
    session_.finish();
    take_records();
    return *exit_code_;
}

}  // namespace nb::host
