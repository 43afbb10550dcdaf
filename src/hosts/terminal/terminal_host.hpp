// The host that plays the program on a real terminal: the PC's screen on the alternate screen
// (the host's own screen as plain lines at the terminal's cursor), the terminal's keys and
// mouse as the PC's keyboard and mouse driver, the real clock, and the speaker's changes handed
// to a SpeakerOutput.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/text.hpp"
#include "hosts/common/speaker_output.hpp"
#include "hosts/terminal/bench_knobs.hpp"
#include "hosts/terminal/input_decoder.hpp"
#include "hosts/terminal/plain_lines.hpp"
#include "hosts/terminal/screen_presenter.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "hosts/terminal/timing_trace.hpp"
#include "pc/machine.hpp"

namespace nb::host {

class TerminalHost : public pc::Host {
  public:
    TerminalHost(int in_fd, int out_fd, std::string term, SpeakerOutput* speaker);
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    pc::Machine& pc() { return machine_; }

    // Runs the program on the terminal, hands the terminal back as it was found and gives the
    // exit code: the program's own, or 128 + the signal that ended the session; 1 when the
    // terminal's modes cannot be set.
    int run(std::vector<Text> arguments);

    // pc::Host
    std::uint64_t now_us() override;
    pc::LocalTime local_time() override;
    void sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) override;

  private:
    bool begin();  // false, with the reason on standard error, when the terminal cannot be used
    void end(bool show_last_screen);
    void update_screen();
    void enter_full_screen();
    void leave_full_screen();
    void update_restore_sequence();
    void take_signals();
    // Waits for input until `until_us` at most (earlier when the decoder has a timeout due),
    // and takes what came. Returns whether anything came.
    bool wait_for_input(std::uint64_t until_us);
    void read_input(bool discard_keys);
    void apply(const std::vector<InputEvent>& events, bool discard_keys);
    void apply_mouse(const MouseInput& m);
    void query_size();
    void write_out(const std::string& bytes);

    pc::Machine machine_;
    int in_fd_;
    int out_fd_;
    std::string term_;
    SpeakerOutput* speaker_;
    TermCaps caps_;
    InputDecoder decoder_;
    ScreenPresenter presenter_;
    PlainLines plain_;
    int columns_ = 80;
    int rows_ = 24;
    bool mouse_reporting_ = false;
    bool full_screen_failed_ = false;
    std::uint64_t flushes_seen_ = 0;
    // Buttons really down, and buttons pressed since the program last read the mouse: a click
    // shorter than the program's polling still shows once.
    std::uint16_t held_ = 0;
    std::uint16_t latched_ = 0;
    std::uint64_t latch_reads_ = 0;
    BenchKnobs knobs_ = bench_knobs_from_environment();
    TimingTrace trace_{knobs_.trace_path};
};

}  // namespace nb::host
