// The front end that plays the program in a desktop window: the host's own screen is the
// standard output it was started from (reports and the farewell as plain text), the window the
// PC's screen while the game runs. Keys and the mouse come from the window; closing it ends the
// game as Escape does (the farewell, exit code 0).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/window/game_window.hpp"
#include "pc/machine.hpp"
#include "picture/text_picture.hpp"
#include "picture/window_frames.hpp"
#include "run/lifecycle.hpp"
#include "sdl/sdl_library.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

struct WindowOptions {
    bool full_screen = false;
    int width = 0;  // 0: the default size
    int height = 0;
};

class WindowHost : public Frontend {
  public:
    // 128 + SIGHUP, as for a terminal that went away: when the window's display went away.
    static constexpr int CLOSED_WINDOW_EXIT = 129;
    // The exit code when the window cannot be opened.
    static constexpr int NO_WINDOW_EXIT = 1;

    // `clock`: the session's clock, the real one when none is given (tests give a fake one).
    WindowHost(const SdlLibrary& sdl, WindowOptions options, SpeakerOutput* speaker,
               SessionClock* clock = nullptr);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    pc::Machine& pc() { return session_.pc(); }
    const Session& session() const { return session_; }
    GameWindow& window() { return window_; }

    // Runs the program and gives its exit code (or 128 + the signal, or CLOSED_WINDOW_EXIT, or
    // NO_WINDOW_EXIT with the reason in `error`). `report` is what the host's own screen
    // showed at the end: the reports or the farewell, or the last PC screen after a stop
    // during the game; empty when the session was ended under the program. The stops'
    // handlers stay installed after it: the caller ends with stop_signals::exit_code_at_end().
    int run(std::vector<Text> arguments, std::string& report, std::string& error);

    // The window's display going away, or reporting an X protocol error (a window destroyed by
    // another program), ends the session with CLOSED_WINDOW_EXIT and the program's own line
    // about it. When the X connection is lost the process ends where Xlib
    // found the loss, once the session has finished: `end` then does what the caller of run()
    // would have done after it with an empty report (the reports about sound, the recording,
    // the times) and gives the exit code, which a stop that came meanwhile overrides.
    void end_after_lost_display(std::function<int(int exit_code)> end) {
        after_lost_display_ = std::move(end);
    }

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    // The window flashes, as the page does, and where sound is on the bell sounds beside the
    // speaker; the host's own screen (standard output) has no bell.
    void ring_bell() override;
    SessionSignals take_signals() override;
    void game_screen_shown() override { game_screen_shown_ = true; }

  private:
    // One event from SDL's queue, read at `read_us`.
    void handle(const SDL_Event& event, std::uint64_t read_us, std::vector<SessionInput>& out);
    void on_key(const SDL_KeyboardEvent& key, std::uint64_t read_us,
                std::vector<SessionInput>& out);
    void on_window(const SDL_WindowEvent& w, std::uint64_t read_us, std::vector<SessionInput>& out);
    [[noreturn]] static void end_on_lost_x_display(void* host, int x_error);
    std::string lost_display_message(int x_error = 0) const;
    // Brings the picture up to the PC and sends what changed, at most once a display refresh.
    void render();
    void send_to_screen(std::uint64_t now);
    bool blink_shows();
    std::uint64_t next_wake_us(std::uint64_t until_us);

    const SdlLibrary& sdl_;
    WindowOptions options_;
    SpeakerOutput* speaker_;
    RealClock real_clock_;
    SessionClock& clock_;
    GameWindow window_;
    WindowFrames frames_;
    Session session_;
    SessionSignals signals_;
    std::string open_error_;
    bool display_lost_ = false;
    std::function<int(int)> after_lost_display_;
    // The game's screen has shown: the window opens then (the reports need none).
    bool game_screen_shown_ = false;
    // A key press that Ctrl or Alt made a PC key of: the text it also typed is not the PC's.
    bool drop_text_ = false;
};

}  // namespace nb::host
