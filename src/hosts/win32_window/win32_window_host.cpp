#include "hosts/win32_window/win32_window_host.hpp"

#include <algorithm>
#include <utility>

#include "run/lifecycle.hpp"
#include "session/stop_signals.hpp"
#include "text/screen_text.hpp"

namespace nb::host {

namespace {

constexpr int DEFAULT_REFRESH_HZ = 60;

int refresh_hz(HWND window) {
    const HDC dc = GetDC(window);
    if (dc == nullptr) return DEFAULT_REFRESH_HZ;
    const int hz = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(window, dc);
    // 0 and 1 stand for the hardware's default.
    return hz > 1 ? hz : DEFAULT_REFRESH_HZ;
}

}  // namespace

Win32WindowHost::Win32WindowHost(bool full_screen, SpeakerOutput* speaker)
    : full_screen_at_start_(full_screen),
      speaker_(speaker),
      frames_(PixelOrder::argb_word),
      window_(*this),
      session_(*this, clock_, speaker) {}

int Win32WindowHost::run(std::vector<Text> arguments, std::string& report, std::string& error) {
    // The stops every front end answers (the console's Ctrl+C, its close); the window has
    // nothing to hand back in a handler. They stay after the run: a stop during the farewell
    // still decides the exit code (stop_signals::exit_code_at_end).
    stop_signals::install(nullptr);
    const RunEnd ran = run_to_end([&] { return run_program(pc(), std::move(arguments)); });
    // What was presented last reaches the screen before the window goes.
    if (frames_.changes_waiting()) send_to_screen(clock_.now_us());
    window_.close();
    session_.finish();
    if (!open_error_.empty()) {
        error = "cannot open the window: " + open_error_;
        return NO_WINDOW_EXIT;
    }
    if (ran.by_program) report = screen_text(pc().video(), ScreenTextForm::report);
    return ran.exit_code;
}

void Win32WindowHost::present(pc::Machine& pc) {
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
        if (!window_.open(frames_.frame(), full_screen_at_start_, open_error_)) {
            throw SessionEnd{NO_WINDOW_EXIT};
        }
        frames_.start(refresh_hz(window_.handle()));
    }
    render();
}

void Win32WindowHost::render() {
    const std::uint64_t now = clock_.now_us();
    if (frames_.render(pc().video(), pc().mouse(), now)) send_to_screen(now);
}

void Win32WindowHost::ring_bell() {
    if (!window_.is_open()) return;
    const std::uint64_t now = clock_.now_us();
    frames_.bell(now);
    if (speaker_ != nullptr) speaker_->bell(now);
    // The flash's first frame at once, the fully inverted picture, whatever the last frame.
    send_to_screen(now);
}

void Win32WindowHost::send_to_screen(std::uint64_t now) {
    frames_.send_frame(now, [this](const std::vector<Rect>& damage, int invert_256) {
        window_.show(damage, invert_256);
    });
}

bool Win32WindowHost::blink_shows() {
    // The cursor blinks while visible; characters while the attribute's top bit means blink.
    const pc::VideoAdapter& video = pc().video();
    return window_.is_open() && (video.cursor_visible() || video.blink());
}

std::uint64_t Win32WindowHost::next_wake_us(std::uint64_t until_us) {
    return frames_.next_wake_us(until_us, blink_shows());
}

void Win32WindowHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    const std::size_t before = out.size();
    for (;;) {
        const std::uint64_t now = clock_.now_us();
        if (blink_shows() && frames_.blink_due(now)) render();
        if (frames_.frame_due(now)) send_to_screen(now);
        add_stops(signals_);
        if (out.size() > before || signals_.break_key || signals_.leave ||
            signals_.end_exit_code >= 0 || now >= until_us) {
            return;
        }
        const std::uint64_t wake = next_wake_us(until_us);
        wait_.wait(wake == FOREVER ? FOREVER : wake - now);
        dispatch_messages(out);
    }
}

void Win32WindowHost::take_input(std::vector<SessionInput>& out) {
    dispatch_messages(out);
    add_stops(signals_);
}

void Win32WindowHost::dispatch_messages(std::vector<SessionInput>& out) {
    // Input that came while nobody asked (a repaint inside a window move) goes first.
    out.insert(out.end(), input_outside_.begin(), input_outside_.end());
    input_outside_.clear();
    input_ = &out;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    input_ = nullptr;
}

SessionSignals Win32WindowHost::take_signals() {
    add_stops(signals_);
    return std::exchange(signals_, {});
}

void Win32WindowHost::key_pressed(const Win32Key& key, bool repeat) {
    std::vector<SessionInput>& out = input_ != nullptr ? *input_ : input_outside_;
    switch (key.kind) {
        case Win32Key::Kind::pc_key:
            out.push_back(SessionInput::of_key(key.key, clock_.now_us()));
            break;
        case Win32Key::Kind::break_key:
            signals_.break_key = true;
            break;
        case Win32Key::Kind::toggle_full_screen:
            if (!repeat) window_.toggle_full_screen();
            break;
        case Win32Key::Kind::system:
        case Win32Key::Kind::none:
            break;
    }
}

void Win32WindowHost::typed(std::uint8_t pc_code) {
    std::vector<SessionInput>& out = input_ != nullptr ? *input_ : input_outside_;
    out.push_back(SessionInput::of_key({pc_code, 0}, clock_.now_us()));
}

void Win32WindowHost::mouse(SessionInput::Action action, std::uint16_t button, int x, int y) {
    std::vector<SessionInput>& out = input_ != nullptr ? *input_ : input_outside_;
    const CellPosition cell = window_.cell_at(x, y, pc().video().columns());
    out.push_back(SessionInput::of_mouse(action, button, cell.column, cell.row, clock_.now_us()));
}

void Win32WindowHost::all_buttons_up() {
    std::vector<SessionInput>& out = input_ != nullptr ? *input_ : input_outside_;
    out.push_back(
        SessionInput::of_mouse(SessionInput::Action::release, 0, -1, -1, clock_.now_us()));
}

void Win32WindowHost::close_asked() {
    signals_.leave = true;
}

void Win32WindowHost::whole_picture_due() {
    frames_.whole_due();
}

}  // namespace nb::host
