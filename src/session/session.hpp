// The session: the emulated PC's host, written once for every front end (terminal, window, web
// page, tests). It owns the rules a player relies on, whatever shows the screen:
//
// - what a press means: the PC's mouse driver reports the buttons as they are now. A press that
//   comes while the program polls is seen by its next mouse read even if its release came with
//   it (a short click is never lost); a press and release that both come while the program is
//   busy elsewhere (a delay, a tune, a buzz, a key wait) are over before it looks, those the key
//   check right after a delay takes among them; a button still held when the program reads the
//   mouse is seen as held;
// - when a press happened: the program's first reading of the time of day after a press it
//   took while polling gives the time the front end read the press (the event's own time), not
//   the moment the program got round to the reading, so waking and decoding add nothing to the
//   player's time;
// - what a keyboard flush discards: the keys still on their way from the front end go too, a
//   lone Escape it holds for its timeout included;
// - how long each kind of hand-over may wait: a key check waits for input until the screen can
//   next change (as the program told the PC: the hundredth after its last clock reading when it
//   said nothing), except right after a delay or while keys wait in the PC's buffer, so passes
//   follow each other with no wait of their own;
// - the speaker's changes handed on to a SpeakerOutput at every hand-over, and its prepare()
//   once, right after the game's screen (the 40-column mode) is first presented, so a sound
//   device opens while the player looks at it;
// - its moments told to an observer (session_observer.hpp), when one watches: none in play.
//
// A front end does only its own world's work: wait for input, turn it into PC keys and mouse
// cells, show the screen, ring the bell, report signals and window events.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "pc/machine.hpp"
#include "session/session_observer.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

// One piece of input in the PC's terms, as a front end decoded it.
struct SessionInput {
    enum class Kind : std::uint8_t { key, mouse };
    enum class Action : std::uint8_t { press, release, motion };
    Kind kind = Kind::key;
    pc::KeyEntry key;  // key: a code page 437 code, or 0 and an extended key's scan code
    Action action = Action::motion;
    std::uint16_t button = 0;  // the driver's button bit; a release of 0: every button is up
    int column = -1;           // the PC cell under the pointer, 0-based; -1: where it was
    int row = -1;
    std::uint64_t read_us = 0;  // when the front end read it, on the monotonic clock

    static SessionInput of_key(pc::KeyEntry k, std::uint64_t at_us = 0) {
        SessionInput e;
        e.key = k;
        e.read_us = at_us;
        return e;
    }
    static SessionInput of_mouse(Action a, std::uint16_t button_bit, int column, int row,
                                 std::uint64_t at_us = 0) {
        SessionInput e;
        e.kind = Kind::mouse;
        e.action = a;
        e.button = button_bit;
        e.column = column;
        e.row = row;
        e.read_us = at_us;
        return e;
    }
};

// What a front end reports besides input: the break key, the player's leaving, or the end of
// the session.
struct SessionSignals {
    bool break_key = false;
    // The player closed the window: the game ends as Escape ends it (the farewell, exit code
    // 0). From then on every key the program reads is Escape, so that neither a keyboard flush
    // nor the question's answer (an Escape after "y" starts one more turn) keeps it going.
    bool leave = false;
    int end_exit_code = -1;  // >= 0: the session ends under the program with this exit code
};

// The session ends under the program (the terminal went away, the window was closed, the
// process was told to stop): thrown out of a hand-over, caught where the front end runs it.
struct SessionEnd {
    int exit_code;
};

// How a run of the program ended: its exit code, and whether the program ended itself (false:
// a SessionEnd ended the session under it).
struct RunEnd {
    int exit_code;
    bool by_program;
};

// Runs `program` (a call that runs the program and gives its exit code) until it returns or a
// SessionEnd ends the session under it.
template <typename Program>
RunEnd run_to_end(Program&& program) {
    try {
        return {program(), true};
    } catch (const SessionEnd& e) {
        return {e.exit_code, false};
    }
}

// Adds to `signals` the stops that came (stop_signals::take()): the break key, and the signal
// that ends the session as its exit code, 128 + the signal.
void add_stops(SessionSignals& signals);

// The clocks the PC reads. The real one is in real_clock.hpp; tests have a fake one.
class SessionClock {
  public:
    virtual ~SessionClock() = default;
    virtual std::uint64_t now_us() = 0;  // monotonic
    // The local date and time back_us ago (0: now).
    virtual pc::LocalTime local_time_before(std::uint64_t back_us) = 0;
    // The monotonic time at which the time of day next moves on by a hundredth after the
    // monotonic time after_us.
    virtual std::uint64_t next_hundredth_us(std::uint64_t after_us) = 0;
};

// How long a front end that reads a terminal's bytes holds a lone Escape before it counts as
// the Escape key rather than the start of a sequence (the terminal's input decoder; the script
// host holds one as long).
inline constexpr std::uint64_t LONE_ESCAPE_HOLD_US = 25'000;

class Frontend {
  public:
    static constexpr std::uint64_t FOREVER = std::numeric_limits<std::uint64_t>::max();
    virtual ~Frontend() = default;

    // Waits until input comes, a signal arrives or the monotonic clock reaches until_us (at
    // once when it has), and appends what came. May throw SessionEnd.
    virtual void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) = 0;
    // Appends all input that has already come, without waiting.
    virtual void take_input(std::vector<SessionInput>& out) = 0;
    // The program emptied its keyboard buffer: appends what take_input does and, besides it,
    // the keys still on their way that would come only later (a lone Escape held until it is
    // known to start no sequence), so that the flush takes them too.
    virtual void take_input_at_flush(std::vector<SessionInput>& out) { take_input(out); }
    // Shows the PC's screen (or, while the host's own screen shows, what was written to it).
    virtual void present(pc::Machine& pc) = 0;
    virtual void ring_bell() = 0;
    virtual SessionSignals take_signals() = 0;
    // Each hand-over begins here, before the session looks at anything (tests step their clock).
    virtual void begin_sync(pc::Machine& /*pc*/, pc::SyncReason /*why*/) {}
    // The game's screen shows for the first time (see game_screen_showing): called once, just
    // before it is first presented.
    virtual void game_screen_shown() {}
};

// The game's screen shows: the 40-column mode of the board, not the host's own screen. The help
// and the reports show on the 80-column screen.
bool game_screen_showing(const pc::Machine& pc);

class Session : public pc::Host {
  public:
    // speaker may be null (no sound, no recording), and observer (none watches).
    Session(Frontend& frontend, SessionClock& clock, SpeakerOutput* speaker,
            SessionObserver* observer = installed_session_observer());

    pc::Machine& pc() { return machine_; }
    const pc::Machine& pc() const { return machine_; }

    // The run is over: the speaker falls silent, a recording is completed.
    void finish();

    // The monotonic time the program's last reading of the time of day stands for, and when it
    // was taken: the same but for the reading just after a press (see local_time()).
    std::uint64_t last_reading_us() const { return last_reading_us_; }
    std::uint64_t last_taken_us() const { return last_taken_us_; }

    // pc::Host
    std::uint64_t now_us() override { return clock_.now_us(); }
    pc::LocalTime local_time() override;
    void sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) override;

  private:
    enum class Looking : std::uint8_t { polling, busy };
    void take_signals();
    void hand_on_speaker();
    void present();
    void wait_for_input(std::uint64_t until_us, Looking looking);
    void take_waiting_input(Looking looking, bool discard_keys);
    void apply(const std::vector<SessionInput>& input, Looking looking, bool discard_keys);
    void apply_mouse(const SessionInput& m, Looking looking);
    std::uint64_t next_change_us();

    Frontend& frontend_;
    SessionClock& clock_;
    SpeakerOutput* speaker_;
    SessionObserver* observer_;
    std::vector<SessionInput> input_;
    std::uint64_t flushes_seen_ = 0;
    bool leaving_ = false;  // see SessionSignals::leave
    bool game_screen_seen_ = false;
    bool speaker_prepared_ = false;
    // The program spent time in a delay since its last key check: that pass has had its wait.
    bool delayed_since_key_check_ = false;
    // Buttons really down, and buttons pressed while the program polled that it has not yet
    // read: a click shorter than a pass still shows once.
    std::uint16_t held_ = 0;
    std::uint16_t latched_ = 0;
    std::uint64_t latch_reads_ = 0;
    // When the front end read the press latched since the program last read the time of day.
    std::optional<std::uint64_t> press_read_us_;
    std::uint64_t last_reading_us_ = 0;
    std::uint64_t last_taken_us_ = 0;
    // Last, as the machine keeps its screen memory last: what every hand-over reads stands
    // together in front of it.
    pc::Machine machine_;
};

}  // namespace nb::host
