// The front end that plays the program in a Win32 window: the host's own screen is the standard
// output it was started from, if any (reports and the farewell as plain text), the window the
// PC's screen while the game runs. Keys and the mouse come from the window; closing it ends the
// game as Escape does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/win32_window/deadline_wait.hpp"
#include "hosts/win32_window/picture_window.hpp"
#include "pc/machine.hpp"
#include "picture/text_picture.hpp"
#include "picture/window_frames.hpp"
#include "run/lifecycle.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

class Win32WindowHost : public Frontend, private WindowInput {
  public:
    // The exit code when the window cannot be opened.
    static constexpr int NO_WINDOW_EXIT = 1;

    Win32WindowHost(bool full_screen, SpeakerOutput* speaker);
    ~Win32WindowHost() override = default;
    Win32WindowHost(const Win32WindowHost&) = delete;
    Win32WindowHost& operator=(const Win32WindowHost&) = delete;

    pc::Machine& pc() { return session_.pc(); }
    const Session& session() const { return session_; }

    // Runs the program and gives its exit code (or that of a stop, or NO_WINDOW_EXIT with the
    // reason in `error`). `report` is what the host's own screen showed at the end: the
    // reports or the farewell; empty when the session was ended under the program. The stops'
    // handlers stay installed after it: the caller ends with stop_signals::exit_code_at_end().
    int run(std::vector<Text> arguments, std::string& report, std::string& error);

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    // The window flashes, and where sound is on the bell sounds beside the speaker.
    void ring_bell() override;
    SessionSignals take_signals() override;
    void game_screen_shown() override { game_screen_shown_ = true; }

  private:
    // WindowInput
    void key_pressed(const Win32Key& key, bool repeat) override;
    void typed(std::uint8_t pc_code) override;
    void mouse(SessionInput::Action action, std::uint16_t button, int x, int y) override;
    void all_buttons_up() override;
    void close_asked() override;
    void whole_picture_due() override;

    // The messages waiting for the thread's windows, their input into `out`.
    void dispatch_messages(std::vector<SessionInput>& out);
    void render();
    void send_to_screen(std::uint64_t now);
    bool blink_shows();
    std::uint64_t next_wake_us(std::uint64_t until_us);

    bool full_screen_at_start_;
    SpeakerOutput* speaker_;
    RealClock clock_;
    DeadlineWait wait_;
    WindowFrames frames_;
    PictureWindow window_;
    Session session_;
    SessionSignals signals_;
    std::string open_error_;
    // Where the window's input goes while messages are dispatched.
    std::vector<SessionInput>* input_ = nullptr;
    std::vector<SessionInput> input_outside_;
    bool game_screen_shown_ = false;
};

}  // namespace nb::host
