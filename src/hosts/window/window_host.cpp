#include "hosts/window/window_host.hpp"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "hosts/window/key_map.hpp"
#include "run/lifecycle.hpp"
#include "session/program_messages.hpp"
#include "session/stop_signals.hpp"
#include "text/screen_text.hpp"

namespace nb::host {

namespace {

// SDL cannot be woken by a signal: a wait with no end looks at the signals this often.
constexpr std::uint64_t SIGNAL_LOOK_US = 250'000;
constexpr int DEFAULT_REFRESH_HZ = 60;

std::uint16_t button_bit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return pc::BUTTON_LEFT;
        case SDL_BUTTON_RIGHT:
            return pc::BUTTON_RIGHT;
        case SDL_BUTTON_MIDDLE:
            return pc::BUTTON_MIDDLE;
        default:
            return 0;
    }
}

}  // namespace

WindowHost::WindowHost(const SdlLibrary& sdl, WindowOptions options, SpeakerOutput* speaker,
                       SessionClock* clock)
    : sdl_(sdl),
      options_(options),
      speaker_(speaker),
      clock_(clock != nullptr ? *clock : real_clock_),
      window_(sdl),
      frames_(PixelOrder::argb_word),
      session_(*this, clock_, speaker) {
    window_.on_display_lost(end_on_lost_x_display, this);
}

// Members go in reverse order, the session before the window: were the window still open then,
// a lost connection found by its close would have no session left to finish.
WindowHost::~WindowHost() {
    window_.on_display_lost(nullptr, nullptr);
}

std::string WindowHost::lost_display_message(int x_error) const {
    if (x_error != 0) {
        return "the display reported an error, " + x_error_name(x_error) + " (" +
               window_.display_name() + ")";
    }
    return "the display went away (" + window_.display_name() + ")";
}

void WindowHost::end_on_lost_x_display(void* host, int x_error) {
    // Inside the Xlib call that found the connection lost, or its protocol error: nothing of the
    // window, Xlib or SDL's video is touched again, and nothing returns into them.
    auto& self = *static_cast<WindowHost*>(host);
    program_message(self.lost_display_message(x_error));
    self.session_.finish();
    int exit_code = CLOSED_WINDOW_EXIT;
    if (self.after_lost_display_) exit_code = self.after_lost_display_(exit_code);
    _exit(stop_signals::exit_code_at_end(exit_code));
}

int WindowHost::run(std::vector<Text> arguments, std::string& report, std::string& error) {
    // The signals every front end answers; the window has nothing to hand back in a handler.
    // They stay after the run: a stop during the farewell still decides the exit code
    // (stop_signals::exit_code_at_end).
    stop_signals::install(nullptr);
    sdl_.SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const RunEnd ran = run_to_end([&] { return run_program(pc(), std::move(arguments)); });
    // What was presented last reaches the screen before the window goes.
    if (frames_.changes_waiting()) send_to_screen(clock_.now_us());
    window_.close();
    session_.finish();
    if (display_lost_) program_message(lost_display_message());
    if (!open_error_.empty()) {
        error = "cannot open the window: " + open_error_;
        return NO_WINDOW_EXIT;
    }
    if (ran.by_program) report = screen_text(pc().video(), ScreenTextForm::report);
    return ran.exit_code;
}

void WindowHost::present(pc::Machine& pc) {
    if (pc.host_screen_showing()) {
        // Standard output is the host's own screen; what it shows at the end is printed then.
        pc.take_journal();
        window_.close();
        return;
    }
    // The reports (help, invalid switch) show on the 80-column screen; the window is for the
    // game, in the 40-column mode.
    if (!window_.is_open()) {
        if (!game_screen_shown_) return;
        if (!window_.open(options_.full_screen, open_error_, options_.width, options_.height)) {
            throw SessionEnd{NO_WINDOW_EXIT};
        }
        SDL_DisplayMode mode{};
        const int hz =
            sdl_.GetWindowDisplayMode(window_.sdl_window(), &mode) == 0 && mode.refresh_rate > 0
                ? mode.refresh_rate
                : DEFAULT_REFRESH_HZ;
        frames_.start(hz);
    }
    render();
}

void WindowHost::render() {
    const std::uint64_t now = clock_.now_us();
    if (frames_.render(pc().video(), pc().mouse(), now)) send_to_screen(now);
}

void WindowHost::ring_bell() {
    if (!window_.is_open()) return;
    const std::uint64_t now = clock_.now_us();
    frames_.bell(now);
    if (speaker_ != nullptr) speaker_->bell(now);
    // The flash's first frame at once, the fully inverted picture, whatever the last frame.
    send_to_screen(now);
}

void WindowHost::send_to_screen(std::uint64_t now) {
    frames_.send_frame(now, [this](const std::vector<Rect>& damage, int invert_256) {
        window_.show(frames_.frame(), damage, invert_256);
    });
}

bool WindowHost::blink_shows() {
    // The cursor blinks while visible; characters while the attribute's top bit means blink.
    const pc::VideoAdapter& video = pc().video();
    return window_.is_open() && (video.cursor_visible() || video.blink());
}

std::uint64_t WindowHost::next_wake_us(std::uint64_t until_us) {
    return frames_.next_wake_us(until_us, blink_shows());
}

void WindowHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    const std::size_t before = out.size();
    for (;;) {
        std::uint64_t now = clock_.now_us();
        if (blink_shows() && frames_.blink_due(now)) render();
        if (frames_.frame_due(now)) send_to_screen(now);
        add_stops(signals_);
        if (out.size() > before || signals_.break_key || signals_.leave ||
            signals_.end_exit_code >= 0 || now >= until_us) {
            return;
        }
        const std::uint64_t wake = next_wake_us(until_us);
        std::uint64_t wait_us = wake == FOREVER ? SIGNAL_LOOK_US : wake - now;
        wait_us = std::min(wait_us, SIGNAL_LOOK_US);
        const int wait_ms = static_cast<int>((wait_us + 999) / 1000);
        SDL_Event event;
        if (sdl_.WaitEventTimeout(&event, wait_ms) != 0) {
            handle(event, clock_.now_us(), out);
            take_input(out);
        }
    }
}

void WindowHost::take_input(std::vector<SessionInput>& out) {
    SDL_Event event;
    while (sdl_.PollEvent(&event) != 0) handle(event, clock_.now_us(), out);
    add_stops(signals_);
}

SessionSignals WindowHost::take_signals() {
    add_stops(signals_);
    return std::exchange(signals_, {});
}

void WindowHost::handle(const SDL_Event& event, std::uint64_t read_us,
                        std::vector<SessionInput>& out) {
    const int columns = pc().video().columns();
    switch (event.type) {
        case SDL_QUIT:
            // Also how SDL tells of a Wayland compositor that has gone: that ends the session
            // under the program. The player's close ends the game as Escape does.
            if (window_.display_gone()) {
                display_lost_ = true;
                signals_.end_exit_code = CLOSED_WINDOW_EXIT;
            } else {
                signals_.leave = true;
            }
            break;
        case SDL_WINDOWEVENT:
            on_window(event.window, read_us, out);
            break;
        case SDL_KEYDOWN:
            on_key(event.key, read_us, out);
            break;
        case SDL_TEXTINPUT:
            if (std::exchange(drop_text_, false)) break;
            for (const char c : text_to_pc_codes(event.text.text)) {
                out.push_back(SessionInput::of_key({static_cast<std::uint8_t>(c), 0}, read_us));
            }
            break;
        case SDL_MOUSEMOTION: {
            window_.track_pointer(event.motion.x, event.motion.y);
            const CellPosition cell = window_.cell_at(event.motion.x, event.motion.y, columns);
            out.push_back(SessionInput::of_mouse(SessionInput::Action::motion, 0, cell.column,
                                                 cell.row, read_us));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::uint16_t bit = button_bit(event.button.button);
            if (bit == 0) break;
            const CellPosition cell = window_.cell_at(event.button.x, event.button.y, columns);
            const auto action = event.type == SDL_MOUSEBUTTONDOWN ? SessionInput::Action::press
                                                                  : SessionInput::Action::release;
            out.push_back(SessionInput::of_mouse(action, bit, cell.column, cell.row, read_us));
            break;
        }
        default:
            break;
    }
}

void WindowHost::on_key(const SDL_KeyboardEvent& key, std::uint64_t read_us,
                        std::vector<SessionInput>& out) {
    const WindowKey k = window_key(key.keysym.sym, key.keysym.mod);
    // Text typed along with a key that Ctrl or Alt turned into something else is not the PC's.
    drop_text_ =
        (key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0 && (key.keysym.mod & KMOD_MODE) == 0;
    switch (k.kind) {
        case WindowKey::Kind::pc_key:
            out.push_back(SessionInput::of_key(k.key, read_us));
            break;
        case WindowKey::Kind::break_key:
            signals_.break_key = true;
            break;
        case WindowKey::Kind::toggle_full_screen:
            drop_text_ = true;
            if (key.repeat == 0) window_.toggle_full_screen();
            break;
        case WindowKey::Kind::none:
            break;
    }
}

void WindowHost::on_window(const SDL_WindowEvent& w, std::uint64_t read_us,
                           std::vector<SessionInput>& out) {
    switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            signals_.leave = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            if (w.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                window_.resized();
            } else {
                window_.invalidate();
            }
            frames_.whole_due();
            if (frames_.refresh_reached(clock_.now_us())) send_to_screen(clock_.now_us());
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Buttons let go outside the window are never reported: all are up.
            out.push_back(
                SessionInput::of_mouse(SessionInput::Action::release, 0, -1, -1, read_us));
            break;
        default:
            break;
    }
}

}  // namespace nb::host
