#include "hosts/web/web_host.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "hosts/web/page_times.hpp"
#include "picture/blink_timing.hpp"
#include "picture/picture_layout.hpp"
#include "run/lifecycle.hpp"
#include "text/screen_text.hpp"

namespace nb::web {

namespace {

using host::SessionInput;

std::uint16_t button_bit(int page_button) {
    switch (page_button) {
        case 0:
            return pc::BUTTON_LEFT;
        case 1:
            return pc::BUTTON_MIDDLE;
        case 2:
            return pc::BUTTON_RIGHT;
        default:
            return 0;
    }
}

}  // namespace

WebHost::WebHost()
    : session_(*this, clock_, &speaker_),
      page_clock_offset_us_(page_now_ms() * 1000.0 - static_cast<double>(clock_.now_us())) {}

std::string WebHost::screen_text() const {
    return host::screen_text(session_.pc().video(), host::ScreenTextForm::grid);
}

void WebHost::convert(const PageEvent& event, std::vector<SessionInput>& out) {
    // The event's own time, on the session's clock: when the player acted, however long the
    // page took to hand the event on.
    const std::uint64_t now = clock_.now_us();
    const double at = event.time_ms * 1000.0 - page_clock_offset_us_;
    const std::uint64_t read_us = at <= 0 ? 0 : std::min(now, static_cast<std::uint64_t>(at));
    const auto cell = [&] {
        // A picture not on the screen (no size) leaves the pointer where it was.
        if (event.width <= 0 || event.height <= 0) return host::CellPosition{-1, -1};
        return host::cell_at(host::Rect{0, 0, event.width, event.height}, event.x, event.y,
                             pc().video().columns());
    };
    switch (event.kind) {
        case PageEvent::Kind::key:
            out.push_back(SessionInput::of_key(pc::KeyEntry{static_cast<std::uint8_t>(event.code),
                                                            static_cast<std::uint8_t>(event.scan)},
                                               read_us));
            break;
        case PageEvent::Kind::pointer_move: {
            const host::CellPosition at_cell = cell();
            out.push_back(SessionInput::of_mouse(SessionInput::Action::motion, 0, at_cell.column,
                                                 at_cell.row, read_us));
            break;
        }
        case PageEvent::Kind::pointer_down: {
            const host::CellPosition at_cell = cell();
            out.push_back(SessionInput::of_mouse(SessionInput::Action::press,
                                                 button_bit(event.button), at_cell.column,
                                                 at_cell.row, read_us));
            if (polling_) {
                if (!press_pending_) press_us_ = read_us;
                press_pending_ = true;
            }
            break;
        }
        case PageEvent::Kind::pointer_up: {
            const host::CellPosition at_cell = cell();
            out.push_back(SessionInput::of_mouse(SessionInput::Action::release,
                                                 button_bit(event.button), at_cell.column,
                                                 at_cell.row, read_us));
            break;
        }
        case PageEvent::Kind::break_key:
            break_key_ = true;
            break;
    }
}

void WebHost::take_input(std::vector<SessionInput>& out) {
    PageEvent event;
    while (take_page_event(event)) convert(event, out);
}

std::uint64_t WebHost::next_redraw_us(std::uint64_t now_us) const {
    return picture_shown_ && blinks_ ? host::next_blink_change_us(now_us) : FOREVER;
}

void WebHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    std::uint64_t now = clock_.now_us();
    for (;;) {
        take_input(out);
        if (!out.empty() || break_key_ || now >= until_us) return;
        const std::uint64_t redraw_us = next_redraw_us(now);
        const std::uint64_t wake_us = std::min(until_us, redraw_us);
        wait_for_page(wake_us == FOREVER ? -1.0 : static_cast<double>(wake_us - now) / 1000.0);
        // One reading after the wait, for the blink and for the time left.
        now = clock_.now_us();
        // The blink moves on while the program waits.
        if (now >= redraw_us) draw_picture(pc());
    }
}

host::SessionSignals WebHost::take_signals() {
    host::SessionSignals s;
    s.break_key = std::exchange(break_key_, false);
    return s;
}

void WebHost::begin_sync(pc::Machine& pc, pc::SyncReason why) {
    const bool poll = why == pc::SyncReason::poll;
    // The program's first mouse read after a press sees it; the clock reading just before that
    // read is the press's time.
    if (poll && pc.poll_source() == pc::Machine::PollSource::mouse && press_pending_) {
        record_click(session_.last_reading_us(), press_us_, session_.last_taken_us());
        press_pending_ = false;
    }
    polling_ = poll && pc.poll_source() == pc::Machine::PollSource::keyboard;
    sync_is_poll_ = poll;
}

void WebHost::draw_picture(const pc::Machine& pc) {
    if (!picture_shown_) picture_.invalidate();
    if (!picture_shown_ || pc.video().generation() != blinks_generation_) {
        blinks_ = host::screen_blinks(pc.video());
        blinks_generation_ = pc.video().generation();
    }
    // With nothing that blinks the picture is the same in every phase: it keeps one, and no
    // change of phase has it look at every row again.
    const host::BlinkPhases phases =
        blinks_ ? host::blink_phases_at(clock_.now_us()) : host::BlinkPhases{};
    picture_.render(pc.video(), pc.mouse(), phases, damage_);
    if (!damage_.empty() || !picture_shown_) show_picture(picture_.frame(), damage_);
    picture_shown_ = true;
}

void WebHost::present(pc::Machine& pc) {
    // The host's own screen (the farewell) and the reports on the PC's 80-column screen (the
    // help, an invalid switch) show on the canvas like the board, in the PC's font and colours;
    // their text goes to the page's console area as well, for readers of text.
    const pc::VideoAdapter& video = pc.video();
    if (!host::game_screen_showing(pc)) {
        if (!console_shown_ || video.generation() != shown_generation_) {
            show_console_text(host::screen_text(video, pc.host_screen_showing()
                                                           ? host::ScreenTextForm::console
                                                           : host::ScreenTextForm::report));
            shown_generation_ = video.generation();
        }
        console_shown_ = true;
    } else if (console_shown_) {
        show_console_text("");
        console_shown_ = false;
    }
    draw_picture(pc);
    // The first poll of the game comes once the board is drawn in full.
    if (game_screen_ && sync_is_poll_ && !board_marked_) {
        mark_first_board();
        board_marked_ = true;
    }
}

double WebHost::blink_after_end() {
    if (!picture_shown_) return -1;
    draw_picture(pc());
    if (!blinks_) return -1;
    const std::uint64_t now = clock_.now_us();
    return static_cast<double>(host::next_blink_change_us(now) - now) / 1000.0;
}

int WebHost::run(std::vector<Text> arguments) {
    PageTimes times(session_, clock_);
    const int exit_code = run_program(pc(), std::move(arguments));
    session_.finish();
    present(pc());
    report_exit(exit_code);
    times.program_ended();
    return exit_code;
}

}  // namespace nb::web
