// The front end that plays the program on a real terminal: the PC's screen on the alternate
// screen (the host's own screen as plain lines at the terminal's cursor), the terminal's keys
// and mouse reports as the session's input, the terminal's signals as the break key and the
// end of the session.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/terminal/input_decoder.hpp"
#include "hosts/terminal/plain_lines.hpp"
#include "hosts/terminal/screen_presenter.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "pc/machine.hpp"
#include "run/lifecycle.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

class TerminalHost : public Frontend {
  public:
    TerminalHost(int in_fd, int out_fd, std::string term, SpeakerOutput* speaker);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    pc::Machine& pc() { return session_.pc(); }
    const Session& session() const { return session_; }
    // Whether terminfo has an entry for the terminal's type.
    bool terminal_known() const { return caps_.known; }
    // Whether its entry says it reports the mouse ("kmous"): without, the PC has no mouse.
    bool terminal_reports_mouse() const { return caps_.mouse; }

    // Runs the program on the terminal, hands the terminal back as it was found and gives the
    // exit code: the program's own, or 128 + the signal that ended the session; 1 when the
    // terminal's modes cannot be set.
    int run(std::vector<Text> arguments);

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>& out) override;
    void take_input_at_flush(std::vector<SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    void ring_bell() override;
    SessionSignals take_signals() override;

  private:
    bool begin();  // false, with the reason on standard error, when the terminal cannot be used
    void end(bool show_last_screen);
    void enter_full_screen();
    void leave_full_screen();
    // The restore sequence for what is switched on now, and the alternate screen as well when
    // it is about to be.
    void update_restore_sequence(bool entering_full_screen = false);
    // After a stop: the modes, what the host had switched on and the whole screen again.
    void take_over_again(bool handed_back);
    // Output at the terminal's cursor where it may stand mid-row (at the start, or on the normal
    // screen again after the board): the terminal is asked where it stands, once, and a line end
    // when it is not at a row's start.
    std::string own_row();
    // Without an alternate screen the board waits until the program first waits for the
    // player: a program that ends before (a report, the hint of a terminal without a mouse)
    // leaves the terminal's screen as it was, its last screen below.
    void show_waiting_board();
    // Reads what the terminal has sent; false when it has gone away.
    void read_input(std::vector<SessionInput>& out);
    void decode(std::span<const std::uint8_t> bytes, std::vector<SessionInput>& out);
    // take_input without showing a waiting board: a keyboard flush is no wait for the player.
    void take_arrived_input(std::vector<SessionInput>& out);
    void convert(const std::vector<InputEvent>& events, std::uint64_t read_us,
                 std::vector<SessionInput>& out);
    void query_size();
    // Whether the terminal took all of it.
    bool write_out(const std::string& bytes);

    RealClock clock_;
    int in_fd_;
    int out_fd_;
    int write_fd_;  // out_fd_'s terminal, opened for writes that do not block
    std::string term_;
    TermCaps caps_;
    InputDecoder decoder_;
    ScreenPresenter presenter_;
    PlainLines plain_;
    Session session_;
    int columns_ = 80;
    int rows_ = 24;
    bool mouse_reporting_ = false;
    bool mouse_reported_ = false;  // reporting was on at some time: reports may be on their way
    bool full_screen_failed_ = false;
    bool board_waiting_ = false;  // the PC's full screen shows, the board not yet
    // The terminal's cursor may stand mid-row: nothing has been written since the start, or
    // since the normal screen came back.
    bool cursor_may_be_mid_row_ = true;
    bool terminal_answers_ = true;  // it answered when asked where its cursor stands
    std::string early_input_;       // what it sent while it was being asked, for the decoder
};

}  // namespace nb::host
