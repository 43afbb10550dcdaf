// The front end that plays the program in the Windows console it was started from: the PC's
// screen on a screen buffer of its own (the console's own one given back as it was), the
// console's key and mouse events as the session's input, its control events as the break key
// and the end of the session. The host's own screen (the help, the reports, the farewell) goes
// to the console as plain lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/console_parts/console_layout.hpp"
#include "pc/machine.hpp"
#include "run/lifecycle.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"
#include "session/speaker_output.hpp"
#include "session/wait_timer.hpp"

namespace nb::host {

class ConsoleHost : public Frontend {
  public:
    explicit ConsoleHost(SpeakerOutput* speaker);
    ~ConsoleHost() override;
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // Whether standard input and standard output are both a console.
    static bool started_in_console();
    // Text (UTF-8) written to the console as its characters.
    static void write_console(const std::string& text);

    pc::Machine& pc() { return session_.pc(); }
    const Session& session() const { return session_; }

    // Runs the program in the console, gives the console back as it was found and gives the
    // exit code: the program's own, or 128 + the code of the event that ended the session; 1
    // when the console's modes cannot be set.
    int run(std::vector<Text> arguments);

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    void ring_bell() override;
    SessionSignals take_signals() override;

  private:
    bool begin();
    void end(bool show_last_screen);
    void enter_board();
    void leave_board();
    void draw_board(const pc::VideoAdapter& video);
    void read_input(std::vector<SessionInput>& out);

    RealClock clock_;
    Session session_;
    ConsoleLines lines_;
    void* input_ = nullptr;  // the console's input and its own screen buffer
    void* output_ = nullptr;
    void* board_ = nullptr;           // the game's screen buffer while it shows
    std::optional<WaitTimer> timer_;  // the waits' timer while the program runs
    bool begun_ = false;
    // The board as last drawn: the window's size, the layout, the video generation.
    int window_columns_ = 0;
    int window_rows_ = 0;
    ConsoleLayout layout_;
    std::uint64_t drawn_generation_ = 0;
    bool drawn_ = false;
    std::uint32_t buttons_ = 0;  // the mouse buttons down, as the console last reported them
};

}  // namespace nb::host
