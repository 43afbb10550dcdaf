#include "session/session.hpp"

#include <algorithm>

#include "pc/keys.hpp"
#include "session/stop_signals.hpp"

namespace nb::host {

bool game_screen_showing(const pc::Machine& pc) {
    return !pc.host_screen_showing() && pc.video().columns() == 40;
}

void add_stops(SessionSignals& signals) {
    const stop_signals::Stops stops = stop_signals::take();
    if (stops.break_key) signals.break_key = true;
    if (stops.end_signal != 0) signals.end_exit_code = 128 + stops.end_signal;
}

namespace {

SessionObserver* installed_observer = nullptr;

}  // namespace

void install_session_observer(SessionObserver* observer) {
    installed_observer = observer;
}

SessionObserver* installed_session_observer() {
    return installed_observer;
}

Session::Session(Frontend& frontend, SessionClock& clock, SpeakerOutput* speaker,
                 SessionObserver* observer)
    : frontend_(frontend), clock_(clock), speaker_(speaker), observer_(observer), machine_(*this) {}

void Session::finish() {
    hand_on_speaker();
    if (speaker_ != nullptr) speaker_->finish(clock_.now_us());
}

pc::LocalTime Session::local_time() {
    const std::uint64_t now = clock_.now_us();
    std::uint64_t at = now;
    if (press_read_us_) {
        // Never earlier than the reading before, nor later than now.
        at = std::clamp(*press_read_us_, std::min(last_reading_us_, now), now);
        press_read_us_.reset();
    }
    const pc::LocalTime time = clock_.local_time_before(now - at);
    last_reading_us_ = at;
    last_taken_us_ = now;
    if (observer_ != nullptr) observer_->clock_read(machine_, at, time);
    return time;
}

void Session::take_signals() {
    const SessionSignals s = frontend_.take_signals();
    if (s.end_exit_code >= 0) throw SessionEnd{s.end_exit_code};
    if (s.break_key) machine_.request_break();
    if (s.leave) leaving_ = true;
    if (leaving_ && machine_.keyboard().empty()) {
        machine_.keyboard().push(*pc::key_entry(pc::Key::escape));
    }
}

void Session::hand_on_speaker() {
    if (!machine_.speaker().has_changes()) return;
    std::vector<pc::SpeakerChange> changes = machine_.speaker().take_changes();
    if (speaker_ != nullptr) speaker_->changes(changes, clock_.now_us());
}

void Session::present() {
    frontend_.present(machine_);
    for (unsigned bells = machine_.take_bells(); bells > 0; --bells) frontend_.ring_bell();
    if (observer_ != nullptr) observer_->presented(machine_);
}

void Session::apply_mouse(const SessionInput& m, Looking looking) {
    pc::MouseDriver& mouse = machine_.mouse();
    if (!mouse.installed()) return;
    if (m.column >= 0 && m.row >= 0) {
        mouse.move_to_cell(m.column, m.row, machine_.video().columns());
    }
    switch (m.action) {
        case SessionInput::Action::press:
            held_ = static_cast<std::uint16_t>(held_ | m.button);
            if (looking == Looking::polling) {
                latched_ = static_cast<std::uint16_t>(latched_ | m.button);
                latch_reads_ = mouse.reads();
                if (m.read_us != 0) {
                    // The earliest, if two come before the program reads the clock.
                    press_read_us_ =
                        press_read_us_ ? std::min(*press_read_us_, m.read_us) : m.read_us;
                }
                if (observer_ != nullptr) observer_->press_taken(m.read_us);
            }
            break;
        case SessionInput::Action::release:
            held_ =
                m.button == 0 ? std::uint16_t{0} : static_cast<std::uint16_t>(held_ & ~m.button);
            break;
        case SessionInput::Action::motion:
            break;
    }
}

std::uint64_t Session::next_change_us() {
    // The program tells in how many hundredths from its last clock reading its screen can next
    // change (the game: when its time box falls behind); the first one that has not begun by now.
    const std::uint64_t now = clock_.now_us();
    const std::uint64_t told = clock_.next_hundredth_us(last_reading_us_) +
                               (machine_.unchanged_hundredths() - 1U) * pc::HUNDREDTH_US;
    return told > now ? told : clock_.next_hundredth_us(now);
}

void Session::apply(const std::vector<SessionInput>& input, Looking looking, bool discard_keys) {
    for (const SessionInput& e : input) {
        if (e.kind == SessionInput::Kind::mouse) {
            apply_mouse(e, looking);
        } else if (!discard_keys) {
            machine_.keyboard().push(e.key);
        }
    }
}

void Session::wait_for_input(std::uint64_t until_us, Looking looking) {
    input_.clear();
    frontend_.wait_for_input(until_us, input_);
    take_signals();
    apply(input_, looking, false);
}

void Session::take_waiting_input(Looking looking, bool discard_keys) {
    input_.clear();
    if (discard_keys) {
        frontend_.take_input_at_flush(input_);
    } else {
        frontend_.take_input(input_);
    }
    take_signals();
    apply(input_, looking, discard_keys);
}

void Session::sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) {
    // The program emptied its keyboard buffer: keys still on their way go too, a lone Escape
    // the front end still holds included. Mouse input among them still moves the pointer and
    // the buttons, but came while the program was busy.
    if (pc.keyboard().flushes() != flushes_seen_) {
        flushes_seen_ = pc.keyboard().flushes();
        take_waiting_input(Looking::busy, true);
    }
    frontend_.begin_sync(pc, why);
    take_signals();
    hand_on_speaker();

    // A press stays visible until the program has read the mouse once after it.
    if (latched_ != 0 && pc.mouse().reads() > latch_reads_) latched_ = 0;

    const bool game_screen_first = !game_screen_seen_ && game_screen_showing(pc);
    if (game_screen_first) {
        game_screen_seen_ = true;
        frontend_.game_screen_shown();
    }
    present();
    if (game_screen_first && observer_ != nullptr) observer_->game_screen_shown(pc);
    // The game's screen is out: the speaker gets ready now, for the first notes seconds later.
    // Not for the reports and the help nor the host's own screen: they play no notes (a
    // report's beep is the console's bell, the front end's). Nor for a program that stops there
    // (no mouse driver): it plays nothing either.
    if (!speaker_prepared_ && why != pc::SyncReason::stop && game_screen_showing(pc)) {
        speaker_prepared_ = true;
        if (speaker_ != nullptr) speaker_->prepare();
    }
    switch (why) {
        case pc::SyncReason::poll:
            // Input is taken at key checks only, where a pass ends: a mouse read follows the
            // pass's clock reading, and a press taken there would be timed before it came. The
            // wait lasts until the screen can next change; input ends it at once, and the next
            // pass reads the clock right after. A pass that has spent time in a delay (a buzz)
            // or has keys to read does not wait at all; what it takes right after a delay came
            // while the program was busy in it (a press there, at a tune's end, must not wait
            // out the question for the next turn).
            if (pc.poll_source() == pc::Machine::PollSource::keyboard) {
                std::uint64_t until = 0;
                if (!delayed_since_key_check_ && pc.keyboard().empty()) until = next_change_us();
                if (observer_ != nullptr) until = observer_->key_check_wait(clock_, until);
                if (until == 0) {
                    take_waiting_input(delayed_since_key_check_ ? Looking::busy : Looking::polling,
                                       false);
                } else {
                    wait_for_input(until, Looking::polling);
                }
                delayed_since_key_check_ = false;
            }
            break;
        case pc::SyncReason::key_wait:
            while (pc.keyboard().empty() && !pc.break_pending()) {
                wait_for_input(Frontend::FOREVER, Looking::busy);
                present();
            }
            break;
        case pc::SyncReason::delay:
            while (clock_.now_us() < deadline_us) wait_for_input(deadline_us, Looking::busy);
            delayed_since_key_check_ = true;
            break;
        case pc::SyncReason::stop:
            break;
    }
    pc.mouse().set_buttons(static_cast<std::uint16_t>(held_ | latched_));
    if (observer_ != nullptr && why == pc::SyncReason::poll &&
        pc.poll_source() == pc::Machine::PollSource::mouse) {
        observer_->mouse_read(pc);
    }
}

}  // namespace nb::host
