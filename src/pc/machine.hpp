// The emulated PC: adapter, keyboard, mouse driver, speaker, clock and the services of
// interrupts 10h, 16h, 21h and 33h. It holds state and asks its host for time and input at the
// moments the program polls or waits; it never touches a file descriptor.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "pc/registers.hpp"
#include "pc/video.hpp"

namespace nb::pc {

// One entry of the keyboard type-ahead buffer. A plain key has its code page 437 code; an
// extended key (arrow, function key, ...) has code 0 and its scan code.
struct KeyEntry {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

class Keyboard {
  public:
    void push(KeyEntry key) { buffer_.push_back(key); }
    bool empty() const { return buffer_.empty(); }
    std::size_t size() const { return buffer_.size(); }
    KeyEntry front() const { return buffer_.front(); }
    KeyEntry pop();
    void flush() {
        buffer_.clear();
        ++flushes_;
    }
    // How many times the buffer was emptied, so a host can discard the keys it still holds.
    std::uint64_t flushes() const { return flushes_; }

  private:
    std::deque<KeyEntry> buffer_;
    std::uint64_t flushes_ = 0;
};

// Mouse buttons in the driver's button word.
inline constexpr std::uint16_t BUTTON_LEFT = 1;
inline constexpr std::uint16_t BUTTON_RIGHT = 2;
inline constexpr std::uint16_t BUTTON_MIDDLE = 4;

// The mouse driver's state. Positions are on its 640 x 200 virtual screen; in text modes the
// pointer always stands on whole cells: 640 / columns units to a column (16 in 40-column mode,
// 8 in 80-column mode) and 8 units to a row.
class MouseDriver {
  public:
    static constexpr int VIRTUAL_WIDTH = 640;
    static constexpr int VIRTUAL_HEIGHT = 200;
    static constexpr int UNITS_PER_ROW = 8;

    bool installed() const { return installed_; }
    void set_installed(bool installed) { installed_ = installed; }

    // What the hardware tells the driver: the cell under the pointer (0-based) and the buttons.
    void move_to_cell(int column, int row, int columns_on_screen);
    void set_buttons(std::uint16_t buttons) { buttons_ = buttons; }

    std::uint16_t x() const { return x_; }
    std::uint16_t y() const { return y_; }
    std::uint16_t buttons() const { return buttons_; }
    bool pointer_shown() const { return visibility_ >= 0; }
    // How many times the program has read position and buttons (function 3), so a host can keep
    // a short press visible until the program has seen it.
    std::uint64_t reads() const { return reads_; }
    void count_read() { ++reads_; }

    // Driver functions, as interrupt 33h reaches them.
    void reset(int columns_on_screen);
    void show() {
        if (visibility_ < 0) ++visibility_;
    }
    void hide() { --visibility_; }
    void set_position(std::uint16_t x, std::uint16_t y, int columns_on_screen);

  private:
    bool installed_ = true;
    std::uint16_t x_ = 0;
    std::uint16_t y_ = 0;
    std::uint16_t buttons_ = 0;
    int visibility_ = -1;  // the pointer shows while this is 0; reset hides it (-1)
    std::uint64_t reads_ = 0;
};

// A change of the speaker: on at hz, or off (hz 0), at a time on the host's monotonic clock.
struct SpeakerChange {
    std::uint64_t time_us = 0;
    std::uint16_t hz = 0;
    friend bool operator==(const SpeakerChange&, const SpeakerChange&) = default;
};

class Speaker {
  public:
    void turn_on(std::uint16_t hz, std::uint64_t time_us);
    void turn_off(std::uint64_t time_us);
    std::uint16_t hz() const { return hz_; }
    // The changes since the last call, oldest first.
    std::vector<SpeakerChange> take_changes();
    bool has_changes() const { return !changes_.empty(); }

  private:
    std::uint16_t hz_ = 0;
    std::vector<SpeakerChange> changes_;
};

// The step of the time of day as DOS gives it: a hundredth of a second.
inline constexpr std::uint64_t HUNDREDTH_US = 10'000;

// Local date and time of day as the real-time clock and DOS give them.
struct LocalTime {
    std::uint16_t year = 1998;
    std::uint16_t month = 1;
    std::uint16_t day = 1;
    std::uint16_t day_of_week = 4;  // 0 = Sunday
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t hundredths = 0;
};

// Why the machine hands control to its host.
enum class SyncReason {
    poll,      // the program looks at keyboard or mouse; the host may wait briefly for input
    key_wait,  // the program waits for a key: return once one is buffered or a break is pending
    delay,     // the program waits until deadline_us
    stop,      // the program has stopped; last presentation
};

class Machine;

// What the machine asks of the world. Hosts implement it.
class Host {
  public:
    virtual ~Host() = default;
    virtual std::uint64_t now_us() = 0;  // monotonic clock
    virtual LocalTime local_time() = 0;  // wall clock and calendar
    virtual void sync(Machine& pc, SyncReason why, std::uint64_t deadline_us) = 0;
};

// What happened on the screen while the host's own screen shows, in order, so a host can
// replay it as plain lines at its own cursor.
struct ScreenEvent {
    enum class Kind : std::uint8_t { put, scroll, cursor };
    Kind kind = Kind::put;
    std::int16_t column = 0;  // put: the cell; scroll: the rectangle's left; cursor: new place
    std::int16_t row = 0;
    std::int16_t right = 0;   // scroll only
    std::int16_t bottom = 0;  // scroll only
    std::uint8_t ch = 0;      // put only
    std::uint8_t attr = 0;    // put only
    std::uint8_t lines = 0;   // scroll only; 0 blanks the rectangle
};

class Machine {
  public:
    explicit Machine(Host& host);

    // Issue a software interrupt with the register set; results come back in it.
    void interrupt(Interrupt number, Registers& regs);

    VideoAdapter& video() { return video_; }
    const VideoAdapter& video() const { return video_; }
    Keyboard& keyboard() { return keyboard_; }
    const Keyboard& keyboard() const { return keyboard_; }
    MouseDriver& mouse() { return mouse_; }
    const MouseDriver& mouse() const { return mouse_; }
    Speaker& speaker() { return speaker_; }

    // Screen memory through segment:offset, as a program copies it.
    void read_memory(std::uint16_t segment, std::uint16_t offset, std::span<std::uint8_t> out);
    void write_memory(std::uint16_t segment, std::uint16_t offset,
                      std::span<const std::uint8_t> in);

    // Console-level cell access that keeps the journal of the host's own screen.
    void put_cell(int column, int row, Cell value);
    void put_char(int column, int row, std::uint8_t ch);
    void scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr);
    void set_cursor(int column, int row);

    // Time. event_time_us is the time a speaker change is stamped with: the end of the delay
    // that just ran when the program went on from it, so consecutive notes and gaps keep their
    // exact lengths; the real clock again once the program has polled or waited for a key in
    // silence.
    std::uint64_t now_us() { return host_.now_us(); }
    std::uint64_t event_time_us();
    LocalTime local_time() {
        unchanged_hundredths_ = 1;
        return host_.local_time();
    }
    void delay_ms(std::uint16_t ms);
    // The program's word that nothing on its screen changes, unless input comes, before the
    // clock's `hundredths`-th hundredth after its last reading of it. A reading resets it to 1
    // (the next hundredth), what a program that says nothing gets. A host may sleep until then.
    void screen_unchanged_for(std::uint16_t hundredths) {
        unchanged_hundredths_ = hundredths == 0 ? std::uint16_t{1} : hundredths;
    }
    std::uint16_t unchanged_hundredths() const { return unchanged_hundredths_; }

    // Control to the host: the program polls, or it waits for a key.
    // A poll says what the program looks at, so a host can do its waiting where a loop ends
    // (a turn's pass reads the clock, the mouse, then the keyboard).
    enum class PollSource : std::uint8_t { keyboard, mouse };
    void poll(PollSource source) {
        poll_source_ = source;
        release_timeline();
        host_.sync(*this, SyncReason::poll, 0);
    }
    PollSource poll_source() const { return poll_source_; }
    void wait_for_key();
    void stop() { host_.sync(*this, SyncReason::stop, 0); }

    // The bell (BEL through the teletype service). Hosts take the count of bells rung.
    void ring_bell() { ++bells_; }
    unsigned take_bells();

    // The break key (Ctrl-Break): the host raises it, the console acts on it.
    void request_break() { break_pending_ = true; }
    bool break_pending() const { return break_pending_; }

    // The largest free block of memory the program may allocate, in bytes.
    std::uint32_t largest_free_block() const { return largest_free_block_; }
    void set_largest_free_block(std::uint32_t bytes) { largest_free_block_ = bytes; }

    // The host's own screen shows from power-on until the first mode switch, and again once a
    // copy of it, taken while it showed, is put back into screen memory.
    bool host_screen_showing() const { return host_screen_showing_; }
    std::vector<ScreenEvent> take_journal();

  private:
    void video_bios(Registers& regs);
    void keyboard_bios(Registers& regs);
    void dos(Registers& regs);
    void mouse_driver(Registers& regs);
    void teletype(std::uint8_t ch);
    void journal(const ScreenEvent& event);
    void release_timeline();

    // The adapter last: its screen memory is most of the machine's size, and the rest is read at
    // every hand-over.
    Host& host_;
    Keyboard keyboard_;
    MouseDriver mouse_;
    Speaker speaker_;
    unsigned bells_ = 0;
    bool break_pending_ = false;
    std::uint32_t largest_free_block_ = 0x60000;  // what a PC with 640 KiB typically left free
    bool host_screen_showing_ = true;
    bool host_screen_copied_ = false;
    std::vector<std::uint8_t> host_screen_copy_;
    std::vector<ScreenEvent> journal_;
    PollSource poll_source_ = PollSource::keyboard;
    std::uint16_t unchanged_hundredths_ = 1;
    bool timeline_held_ = false;
    std::uint64_t timeline_us_ = 0;
    VideoAdapter video_;
};

}  // namespace nb::pc
