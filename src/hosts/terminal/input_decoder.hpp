// Terminal input bytes -> the keys and mouse reports they stand for.
//
// The decoder knows the byte sequences of xterm and its kin (VT220 and Linux console function
// keys, SS3 and CSI cursor keys, X10 and SGR mouse reports) and takes the terminal's own key
// strings from terminfo on top. It does no I/O and reads no clock: the caller says when bytes
// arrived and when time has passed, so a lone Escape is told from the start of a sequence by a
// timeout the tests can step over without sleeping.
//
// Escape with a character right behind it (inside the Escape timeout) is what a terminal sends
// for Alt and that key; where the PC has an Alt code for the key it becomes the PC's Alt key, an
// extended key, never Escape. Where it has none (Space, a control key, a character beyond
// ASCII) the two are Escape and then the key.
//
// Once ESC [ has come, the decoder waits for the rest of the sequence for as long as it takes:
// a mouse report that the line cuts into pieces, however far apart, is never typed. The wait
// ends at the sequence's final byte, at a byte no sequence holds (a control or non-ASCII byte,
// which then counts on its own) or at the length limit. After a lone Escape has been given, a
// "[" that comes next and is followed by "<" or "M" is the rest of a mouse report whose Escape
// came too late; the report is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pc/keys.hpp"
#include "session/session.hpp"

namespace nb::host {

// The PC's extended keys a terminal can send (the code is 0 for these, see pc/keys.hpp).
using Scan = pc::Key;

enum class MouseAction : std::uint8_t { press, release, motion };

// Which button a mouse report names. X10 reports say only "released", not which button.
enum class MouseButton : std::uint8_t { left, middle, right, none };

struct KeyInput {
    std::uint8_t code = 0;  // code page 437 code; 0 for an extended key
    std::uint8_t scan = 0;  // the scan code of an extended key, else 0
    friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

struct MouseInput {
    MouseAction action = MouseAction::press;
    MouseButton button = MouseButton::none;
    int column = 0;  // terminal cell, 0-based
    int row = 0;
    friend bool operator==(const MouseInput&, const MouseInput&) = default;
};

struct InputEvent {
    enum class Kind : std::uint8_t { key, mouse };
    Kind kind = Kind::key;
    KeyInput key;
    MouseInput mouse;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;

    static InputEvent of_key(std::uint8_t code, std::uint8_t scan = 0) {
        InputEvent e;
        e.key = {code, scan};
        return e;
    }
    static InputEvent of_mouse(MouseAction action, MouseButton button, int column, int row) {
        InputEvent e;
        e.kind = Kind::mouse;
        e.mouse = {action, button, column, row};
        return e;
    }
};

// A key string from terminfo and the scan code it stands for.
struct KeyString {
    std::string bytes;
    Scan scan;
};

class InputDecoder {
  public:
    // A lone Escape becomes the Escape key once this long has passed without a next byte.
    static constexpr std::uint64_t ESCAPE_TIMEOUT_US = LONE_ESCAPE_HOLD_US;
    // Escape O, or a UTF-8 character begun, is given up (as Alt+O, or dropped) after this.
    static constexpr std::uint64_t SEQUENCE_TIMEOUT_US = 500'000;
    // A sequence longer than this is no sequence the decoder knows; it is skipped to its end.
    static constexpr std::size_t MAX_SEQUENCE_BYTES = 32;

    explicit InputDecoder(std::vector<KeyString> terminal_keys = {},
                          std::uint64_t escape_timeout_us = ESCAPE_TIMEOUT_US,
                          std::uint64_t sequence_timeout_us = SEQUENCE_TIMEOUT_US);

    // Bytes that arrived at now_us. Events they complete are appended to `out`.
    void feed(std::span<const std::uint8_t> bytes, std::uint64_t now_us,
              std::vector<InputEvent>& out);
    // Time has passed up to now_us with no more bytes: what waits past its timeout is decided.
    void expire(std::uint64_t now_us, std::vector<InputEvent>& out);
    // A lone Escape still waiting for its timeout is given now, as if the timeout had passed:
    // a keyboard flush takes it with the keys that have come. Other sequences wait on.
    void give_up_escape(std::vector<InputEvent>& out);
    // When expire() next has something to decide, if bytes wait.
    std::optional<std::uint64_t> deadline_us() const;
    bool waiting() const { return !pending_.empty(); }

  private:
    enum class State : std::uint8_t {
        ground,  // no bytes wait
        escape,  // ESC seen
        csi,     // ESC [ and parameters so far; no time limit
        ss3,     // ESC O
        x10,     // ESC [ M and up to two of its three bytes; no time limit
        utf8,    // a UTF-8 lead byte and some continuation bytes
        skip,    // an overlong sequence: bytes are dropped up to its final byte; no time limit
    };

    void take(std::uint8_t byte, std::vector<InputEvent>& out);
    void ground_byte(std::uint8_t byte, std::vector<InputEvent>& out);
    void escape_byte(std::uint8_t byte, std::vector<InputEvent>& out);
    void finish_csi(std::vector<InputEvent>& out);
    void finish_ss3(std::uint8_t final_byte, std::vector<InputEvent>& out);
    void finish_x10(std::vector<InputEvent>& out);
    void finish_utf8(std::vector<InputEvent>& out);
    bool match_terminal_key(const std::string& seq, std::vector<InputEvent>& out);
    void reset() {
        state_ = State::ground;
        pending_.clear();
        report_tail_ = false;
    }

    std::vector<KeyString> terminal_keys_;
    std::uint64_t escape_timeout_us_;
    std::uint64_t sequence_timeout_us_;
    State state_ = State::ground;
    std::string pending_;
    std::size_t utf8_length_ = 0;
    std::uint64_t last_byte_us_ = 0;
    bool after_lone_escape_ = false;  // the last thing given was an Escape that timed out
    bool report_tail_ = false;        // pending_ is "ESC [" standing for a "[" after that Escape
};

// Every event of `bytes` fed at time 0 and then left to time out; a convenience for tests and
// the fuzzer.
std::vector<InputEvent> decode_all(std::span<const std::uint8_t> bytes);

}  // namespace nb::host
