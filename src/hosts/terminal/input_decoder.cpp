#include "hosts/terminal/input_decoder.hpp"

#include <array>
#include <limits>

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_BACKSPACE = 8;

bool is_final_byte(std::uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}
bool is_parameter_or_intermediate(std::uint8_t b) {
    return b >= 0x20 && b <= 0x3F;
}

std::uint8_t scan(Scan s) {
    return pc::key_entry(s)->scan;
}

// VT220-style keys, CSI n ~: the number and the key.
struct TildeKey {
    int number;
    Scan scan;
};
constexpr std::array<TildeKey, 20> TILDE_KEYS = {{
    {1, Scan::home},       // VT220 Find; xterm Home in some modes
    {2, Scan::insert},     //
    {3, Scan::del},        //
    {4, Scan::end},        // VT220 Select; xterm End in some modes
    {5, Scan::page_up},    //
    {6, Scan::page_down},  //
    {7, Scan::home},       // rxvt
    {8, Scan::end},        // rxvt
    {11, Scan::f1},        // rxvt, old xterm
    {12, Scan::f2},        //
    {13, Scan::f3},        //
    {14, Scan::f4},        //
    {15, Scan::f5},        //
    {17, Scan::f6},        // 16 is not used
    {18, Scan::f7},        //
    {19, Scan::f8},        //
    {20, Scan::f9},        //
    {21, Scan::f10},       //
    {23, Scan::f11},       // 22 is not used
    {24, Scan::f12},       //
}};

// Keys named by the final byte of CSI or SS3, whatever parameters (modifiers) came before it.
struct FinalKey {
    char final_byte;
    Scan scan;
};
constexpr std::array<FinalKey, 10> FINAL_KEYS = {{
    {'A', Scan::up},
    {'B', Scan::down},
    {'C', Scan::right},
    {'D', Scan::left},
    {'H', Scan::home},
    {'F', Scan::end},
    {'P', Scan::f1},
    {'Q', Scan::f2},
    {'R', Scan::f3},
    {'S', Scan::f4},
}};

// Alt with a key: the character a terminal sends after ESC, and the scan code a PC's keyboard
// BIOS gives (with code 0). With Alt held, Shift makes no difference: both characters of a key
// name the same scan code. Escape "[" and Escape "O" start sequences, so Alt+[ and Alt+O come
// only as far as a sequence lets them (Alt+O when nothing follows). A scan code of 0: the key
// gives nothing (Alt+]).
constexpr std::uint8_t NO_ALT_KEY = 0;

std::optional<std::uint8_t> alt_scan(std::uint8_t byte) {
    const auto alt_of = [](pc::Key key) { return pc::key_entry(key, pc::Held::alt)->scan; };
    if (byte == '\r' || byte == '\n') return alt_of(pc::Key::enter);
    if (byte == 0x7F || byte == 0x08) return alt_of(pc::Key::backspace);
    if (byte == '\t') return alt_of(pc::Key::tab);
    if (byte >= 0x80) return std::nullopt;
    return pc::alt_scan(static_cast<char>(byte));
}

const std::uint8_t ALT_O_SCAN = *pc::alt_scan('o');

// Linux console F1-F5: ESC [ [ A to ESC [ [ E.
constexpr std::array<Scan, 5> LINUX_CONSOLE_F_KEYS = {Scan::f1, Scan::f2, Scan::f3, Scan::f4,
                                                      Scan::f5};

std::optional<Scan> final_key(char final_byte) {
    for (const FinalKey& k : FINAL_KEYS) {
        if (k.final_byte == final_byte) return k.scan;
    }
    return std::nullopt;
}

// The numbers of a parameter string such as "0;12;5" (sub-parameters after ':' are dropped).
// nullopt when it holds anything else or a number too large to mean anything.
std::optional<std::vector<int>> parse_parameters(std::string_view text) {
    std::vector<int> numbers{0};
    bool in_sub = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (in_sub) continue;
            int& n = numbers.back();
            if (n > 100000) return std::nullopt;
            n = n * 10 + (c - '0');
        } else if (c == ';') {
            numbers.push_back(0);
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

MouseButton button_of(int code) {
    switch (code & 3) {
        case 0:
            return MouseButton::left;
        case 1:
            return MouseButton::middle;
        case 2:
            return MouseButton::right;
        default:
            return MouseButton::none;
    }
}

// Mouse report button codes: bits 0-1 the button (3: none or released), bits 2-4 Shift, Meta
// and Control, bit 5 motion, bit 6 the wheel (buttons 4 to 7), bit 7 buttons 8 to 11.
constexpr int MOUSE_MOTION_BIT = 32;
constexpr int MOUSE_WHEEL_BIT = 64;
constexpr int MOUSE_EXTRA_BIT = 128;

}  // namespace

InputDecoder::InputDecoder(std::vector<KeyString> terminal_keys, std::uint64_t escape_timeout_us,
                           std::uint64_t sequence_timeout_us)
    : escape_timeout_us_(escape_timeout_us), sequence_timeout_us_(sequence_timeout_us) {
    // Only strings that start like a sequence can be told from typed text.
    for (KeyString& k : terminal_keys) {
        if (k.bytes.size() >= 2 && static_cast<std::uint8_t>(k.bytes[0]) == ESC) {
            terminal_keys_.push_back(std::move(k));
        }
    }
}

void InputDecoder::feed(std::span<const std::uint8_t> bytes, std::uint64_t now_us,
                        std::vector<InputEvent>& out) {
    if (bytes.empty()) return;
    expire(now_us, out);
    last_byte_us_ = now_us;
    for (const std::uint8_t b : bytes) take(b, out);
}

std::optional<std::uint64_t> InputDecoder::deadline_us() const {
    switch (state_) {
        case State::escape:
            return last_byte_us_ + escape_timeout_us_;
        case State::ss3:
        case State::utf8:
            return last_byte_us_ + sequence_timeout_us_;
        case State::ground:
        case State::csi:
        case State::x10:
        case State::skip:
            return std::nullopt;
    }
    return std::nullopt;
}

void InputDecoder::expire(std::uint64_t now_us, std::vector<InputEvent>& out) {
    const auto deadline = deadline_us();
    if (!deadline || now_us < *deadline) return;
    const State timed_out = state_;
    const std::size_t length = pending_.size();
    reset();
    if (timed_out == State::escape) {
        out.push_back(InputEvent::of_key(ESC));
        after_lone_escape_ = true;
    } else if (timed_out == State::ss3 && length == 2) {
        out.push_back(InputEvent::of_key(0, ALT_O_SCAN));  // Alt+Shift+O, typed
    }
    // Anything else is the unfinished rest of a sequence or character, never text.
}

void InputDecoder::give_up_escape(std::vector<InputEvent>& out) {
    if (state_ != State::escape) return;
    reset();
    out.push_back(InputEvent::of_key(ESC));
    after_lone_escape_ = true;
}

void InputDecoder::take(std::uint8_t b, std::vector<InputEvent>& out) {
    const bool after_lone_escape = after_lone_escape_;
    after_lone_escape_ = false;
    switch (state_) {
        case State::ground:
            if (after_lone_escape && b == '[') {
                // Perhaps a mouse report whose Escape came too late: the next byte tells.
                pending_ = "\x1b[";
                state_ = State::csi;
                report_tail_ = true;
                return;
            }
            ground_byte(b, out);
            return;
        case State::escape:
            escape_byte(b, out);
            return;
        case State::csi:
            if (report_tail_ && pending_.size() == 2 && b != '<' && b != 'M') {
                reset();
                out.push_back(InputEvent::of_key('['));  // a "[" typed after the Escape
                take(b, out);
                return;
            }
            if (pending_ == "\x1b[" && b == 'M') {
                pending_ += 'M';
                state_ = State::x10;
            } else if (pending_ == "\x1b[" && b == '[') {
                pending_ += '[';  // Linux console function keys
            } else if (pending_ == "\x1b[[") {
                pending_ += static_cast<char>(b);
                finish_csi(out);
            } else if (is_final_byte(b)) {
                pending_ += static_cast<char>(b);
                finish_csi(out);
            } else if (is_parameter_or_intermediate(b)) {
                pending_ += static_cast<char>(b);
                if (pending_.size() > MAX_SEQUENCE_BYTES) state_ = State::skip;
            } else {
                // A control or non-ASCII byte breaks the sequence; it counts on its own.
                reset();
                take(b, out);
            }
            return;
        case State::ss3:
            if (is_final_byte(b)) {
                finish_ss3(b, out);
            } else if (is_parameter_or_intermediate(b) && pending_.size() < MAX_SEQUENCE_BYTES) {
                pending_ += static_cast<char>(b);
            } else {
                reset();
                take(b, out);
            }
            return;
        case State::x10:
            // Three raw bytes follow ESC [ M, whatever their values.
            pending_ += static_cast<char>(b);
            if (pending_.size() == 6) finish_x10(out);
            return;
        case State::utf8:
            pending_ += static_cast<char>(b);
            if (decode_utf8(pending_).kind == Utf8Char::Kind::invalid) {
                reset();  // a broken character is dropped; the byte counts on its own
                take(b, out);
            } else if (pending_.size() == utf8_length_) {
                finish_utf8(out);
            }
            return;
        case State::skip:
            if (is_final_byte(b)) {
                reset();
            } else if (!is_parameter_or_intermediate(b)) {
                reset();
                take(b, out);
            }
            return;
    }
}

void InputDecoder::ground_byte(std::uint8_t b, std::vector<InputEvent>& out) {
    if (b == ESC) {
        pending_.assign(1, static_cast<char>(ESC));
        state_ = State::escape;
    } else if (b == '\r' || b == '\n') {
        out.push_back(InputEvent::of_key(KEY_ENTER));
    } else if (b == 0x7F || b == 0x08) {
        out.push_back(InputEvent::of_key(KEY_BACKSPACE));
    } else if (b == 0x00) {
        // Ctrl+Space: a PC gives no character for it (code 0 would announce an extended key).
    } else if (b < 0x80) {
        out.push_back(InputEvent::of_key(b));  // text, and Ctrl+letter as its control code
    } else if (utf8_length(b) > 1) {
        pending_.assign(1, static_cast<char>(b));
        utf8_length_ = utf8_length(b);
        state_ = State::utf8;
    }
    // Any other byte cannot start a UTF-8 character: dropped.
}

void InputDecoder::escape_byte(std::uint8_t b, std::vector<InputEvent>& out) {
    if (b == '[') {
        pending_ += '[';
        state_ = State::csi;
    } else if (b == 'O') {
        pending_ += 'O';
        state_ = State::ss3;
    } else if (b == ESC) {
        out.push_back(InputEvent::of_key(ESC));  // a second ESC starts afresh
    } else if (const auto alt = alt_scan(b)) {
        reset();
        if (*alt != NO_ALT_KEY) out.push_back(InputEvent::of_key(0, *alt));
    } else {
        // A key the PC gives no Alt code for (a space, a control key, a character beyond
        // ASCII) is no Alt key: Escape, then that key. GNU screen holds a lone Escape back until
        // the next key and sends the two together, so Escape and then Space ends the game there.
        reset();
        out.push_back(InputEvent::of_key(ESC));
        ground_byte(b, out);
    }
}

bool InputDecoder::match_terminal_key(const std::string& seq, std::vector<InputEvent>& out) {
    for (const KeyString& k : terminal_keys_) {
        if (k.bytes == seq) {
            out.push_back(InputEvent::of_key(0, scan(k.scan)));
            return true;
        }
    }
    return false;
}

void InputDecoder::finish_csi(std::vector<InputEvent>& out) {
    const std::string seq = pending_;
    reset();
    if (match_terminal_key(seq, out)) return;

    const char final_byte = seq.back();
    const std::string_view body(seq.data() + 2, seq.size() - 3);  // between "ESC [" and final

    if (seq.size() == 4 && seq[2] == '[') {  // ESC [ [ A..E
        if (final_byte >= 'A' && final_byte <= 'E') {
            const auto index = static_cast<std::size_t>(final_byte - 'A');
            out.push_back(InputEvent::of_key(0, scan(LINUX_CONSOLE_F_KEYS[index])));
        }
        return;
    }

    // SGR mouse report: ESC [ < button ; column ; row, then M (press or motion) or m (release).
    // Columns and rows count from 1.
    if (!body.empty() && body[0] == '<') {
        if (final_byte != 'M' && final_byte != 'm') return;
        const auto p = parse_parameters(body.substr(1));
        if (!p || p->size() != 3 || (*p)[1] < 1 || (*p)[2] < 1) return;
        const int code = (*p)[0];
        if ((code & (MOUSE_WHEEL_BIT | MOUSE_EXTRA_BIT)) != 0) return;  // wheel and extra buttons
        const MouseAction action = final_byte == 'm'                ? MouseAction::release
                                   : (code & MOUSE_MOTION_BIT) != 0 ? MouseAction::motion
                                                                    : MouseAction::press;
        out.push_back(InputEvent::of_mouse(action, button_of(code), (*p)[1] - 1, (*p)[2] - 1));
        return;
    }

    // Keys carry only digits and separators; anything else (private markers, intermediates) is
    // a report or a sequence that means nothing here.
    const auto p = parse_parameters(body);
    if (!p) return;
    if (final_byte == '~') {
        for (const TildeKey& k : TILDE_KEYS) {
            if (k.number == p->front()) {
                out.push_back(InputEvent::of_key(0, scan(k.scan)));
                return;
            }
        }
        return;
    }
    if (const auto s = final_key(final_byte)) out.push_back(InputEvent::of_key(0, scan(*s)));
}

void InputDecoder::finish_ss3(std::uint8_t final_byte, std::vector<InputEvent>& out) {
    const std::string seq = pending_ + static_cast<char>(final_byte);
    reset();
    if (match_terminal_key(seq, out)) return;
    if (final_byte == 'M') {
        out.push_back(InputEvent::of_key(KEY_ENTER));  // keypad Enter in application mode
    } else if (const auto s = final_key(static_cast<char>(final_byte))) {
        out.push_back(InputEvent::of_key(0, scan(*s)));
    }
}

void InputDecoder::finish_x10(std::vector<InputEvent>& out) {
    // X10 encoding: ESC [ M, then the button code, column and row, each plus 32; columns and
    // rows count from 1. Code 3 is a release of whichever button was down.
    const int code = static_cast<std::uint8_t>(pending_[3]) - 32;
    const int column = static_cast<std::uint8_t>(pending_[4]) - 32;
    const int row = static_cast<std::uint8_t>(pending_[5]) - 32;
    reset();
    if (code < 0 || column < 1 || row < 1) return;
    if ((code & (MOUSE_WHEEL_BIT | MOUSE_EXTRA_BIT)) != 0) return;
    const MouseButton button = button_of(code);
    MouseAction action = MouseAction::press;
    if ((code & MOUSE_MOTION_BIT) != 0) {
        action = MouseAction::motion;
    } else if (button == MouseButton::none) {
        action = MouseAction::release;
    }
    out.push_back(InputEvent::of_mouse(action, button, column - 1, row - 1));
}

void InputDecoder::finish_utf8(std::vector<InputEvent>& out) {
    const Utf8Char c = decode_utf8(pending_);
    reset();
    // Overlong forms, surrogates and values past U+10FFFF are not characters: dropped whole.
    if (c.kind != Utf8Char::Kind::character) return;
    if (const auto code = unicode_to_cp437(c.ch)) out.push_back(InputEvent::of_key(*code));
}

std::vector<InputEvent> decode_all(std::span<const std::uint8_t> bytes) {
    InputDecoder decoder;
    std::vector<InputEvent> out;
    decoder.feed(bytes, 0, out);
    decoder.expire(std::numeric_limits<std::uint64_t>::max() / 2, out);
    return out;
}

}  // namespace nb::host
