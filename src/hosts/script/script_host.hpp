// A host for tests: a front end of the session with a fake clock and calendar, a chosen start
// screen, scripted keys and mouse, and records of tones, bells and the exit code. Scripted input
// reaches the PC as a real front end's does: the session takes it when the program polls or
// waits, by the same press, flush and wait rules as in play.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.hpp"
#include "run/lifecycle.hpp"
#include "session/session.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

// A tone the speaker played: its frequency, when it started and how long it lasted, in ms
// of the fake clock.
struct Tone {
    std::uint16_t hz = 0;
    double start_ms = 0;
    double length_ms = 0;
    friend bool operator==(const Tone&, const Tone&) = default;
};

// The script ran out: the program waits for a key that no one will type, or polls forever.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptHost : public Frontend, public SessionClock, public SpeakerOutput {
  public:
    // observer: what watches the session's moments (session_observer.hpp); none by default.
    explicit ScriptHost(SessionObserver* observer = nullptr);

    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    pc::Machine& pc() { return session_.pc(); }
    const Session& session() const { return session_; }

    // ---- the clock: fake microseconds from 0, which the local time is counted from
    void set_clock(const pc::LocalTime& at_zero) { clock_base_ = at_zero; }
    void set_time_of_day(int hour, int minute, int second, int hundredths);
    void advance_ms(double ms);
    double now_ms() const { return static_cast<double>(now_us_) / 1000.0; }
    // How far the clock moves on by itself at each poll of keyboard or mouse.
    std::uint64_t poll_step_us = 1000;
    // A poll or key wait beyond this many stops the test: the program would run forever.
    std::uint64_t max_syncs = 5'000'000;
    // How late the host wakes from each delay, as a busy machine does.
    std::uint64_t delay_overshoot_us = 0;

    // ---- the start screen: mode, rows, text rows (code page 437), one attribute, cursor
    void set_start_screen(std::uint8_t mode, const std::vector<Text>& rows, std::uint8_t attr,
                          int cursor_column, int cursor_row, int row_count = 25);

    // ---- input: it comes now and is taken at the program's next hand-over
    void type(const Text& codes);            // plain keys, one code each
    void press_extended(std::uint8_t scan);  // 0 then the scan code
    // A lone Escape as a terminal's decoder holds it: it comes hold_us later, unless a keyboard
    // flush takes it on its way first.
    void type_escape_held(std::uint64_t hold_us = LONE_ESCAPE_HOLD_US);
    void mouse_at(int column, int row);         // the cell under the pointer, 0-based
    void mouse_buttons(std::uint16_t buttons);  // the buttons now down
    void click_at(int column, int row);         // over the cell, the left button down and up again
    void set_mouse_installed(bool installed) { pc().mouse().set_installed(installed); }
    void set_free_memory(std::uint32_t bytes) { pc().set_largest_free_block(bytes); }
    void press_break() { pc().request_break(); }
    // The player closes the window (SessionSignals::leave), taken at the next hand-over.
    void leave() { signals_.leave = true; }

    // Something to do when the fake clock reaches a time (ms), or at every hand-over.
    void at_ms(double time_ms, std::function<void(ScriptHost&)> action);
    std::function<void(ScriptHost&, pc::SyncReason)> on_sync;
    // Something to do when the session prepares the speaker (a sound device would open then).
    std::function<void(ScriptHost&)> on_prepare;

    // ---- running the program
    int run(std::vector<Text> arguments = {});

    // ---- records
    const std::vector<Tone>& tones() {
        take_records();
        return tones_;
    }
    unsigned bells() {
        take_records();
        return bells_;
    }
    std::optional<int> exit_code() const { return exit_code_; }
    std::uint64_t polls() const { return polls_; }
    // The speaker's changes, in order, with their times in µs of the fake clock.
    const std::vector<pc::SpeakerChange>& speaker_changes() {
        take_records();
        return speaker_changes_;
    }

    // SessionClock
    std::uint64_t now_us() override { return now_us_; }
    pc::LocalTime local_time_before(std::uint64_t back_us) override;
    std::uint64_t next_hundredth_us(std::uint64_t after_us) override;

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>& out) override;
    void take_input_at_flush(std::vector<SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    void ring_bell() override { ++bells_; }
    SessionSignals take_signals() override { return std::exchange(signals_, {}); }
    void begin_sync(pc::Machine& pc, pc::SyncReason why) override;

    // SpeakerOutput
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    void prepare() override {
        if (on_prepare) on_prepare(*this);
    }
    void finish(std::uint64_t now_us) override;

  private:
    struct Scheduled {
        std::uint64_t time_us;
        std::uint64_t order;
        std::function<void(ScriptHost&)> action;
    };
    void run_due_actions();
    void take_records();
    void record(const pc::SpeakerChange& change);
    void count_sync();
    void arrive(SessionInput input) { arriving_.push_back(input); }

    Session session_;
    SessionSignals signals_;
    std::vector<SessionInput> arriving_;
    std::optional<std::uint64_t> escape_held_until_us_;
    std::uint16_t buttons_down_ = 0;
    pc::SyncReason syncing_ = pc::SyncReason::stop;
    std::uint64_t now_us_ = 0;
    pc::LocalTime clock_base_{1998, 4, 14, 2, 9, 5, 3, 0};  // Tuesday 14 April 1998, 09:05:03
    std::vector<Scheduled> scheduled_;
    std::uint64_t scheduled_order_ = 0;
    std::vector<Tone> tones_;
    std::vector<pc::SpeakerChange> speaker_changes_;
    unsigned bells_ = 0;
    std::optional<int> exit_code_;
    std::uint64_t polls_ = 0;
    std::uint64_t syncs_ = 0;
};

}  // namespace nb::host
