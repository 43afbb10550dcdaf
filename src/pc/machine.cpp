#include "pc/machine.hpp"

#include <algorithm>
#include <utility>

namespace nb::pc {

// ---------------------------------------------------------------------------------------------
// Keyboard, mouse driver state, speaker

KeyEntry Keyboard::pop() {
    const KeyEntry key = buffer_.front();
    buffer_.pop_front();
    return key;
}

namespace {
int units_per_column(int columns_on_screen) {
    return MouseDriver::VIRTUAL_WIDTH / std::max(columns_on_screen, 1);
}
}  // namespace

void MouseDriver::move_to_cell(int column, int row, int columns_on_screen) {
    const int unit = units_per_column(columns_on_screen);
    set_position(static_cast<std::uint16_t>(std::max(column, 0) * unit),
                 static_cast<std::uint16_t>(std::max(row, 0) * UNITS_PER_ROW), columns_on_screen);
}

void MouseDriver::reset(int columns_on_screen) {
    visibility_ = -1;
    buttons_ = 0;
    set_position(VIRTUAL_WIDTH / 2, VIRTUAL_HEIGHT / 2, columns_on_screen);
}

void MouseDriver::set_position(std::uint16_t x, std::uint16_t y, int columns_on_screen) {
    const int unit = units_per_column(columns_on_screen);
    const int cx = std::min<int>(x, VIRTUAL_WIDTH - 1);
    const int cy = std::min<int>(y, VIRTUAL_HEIGHT - 1);
    // In text modes the pointer stands on whole cells.
    x_ = static_cast<std::uint16_t>(cx - cx % unit);
    y_ = static_cast<std::uint16_t>(cy - cy % UNITS_PER_ROW);
}

void Speaker::turn_on(std::uint16_t hz, std::uint64_t time_us) {
    if (hz == hz_) return;
    hz_ = hz;
    changes_.push_back({time_us, hz});
}

void Speaker::turn_off(std::uint64_t time_us) {
    if (hz_ == 0) return;
    hz_ = 0;
    changes_.push_back({time_us, 0});
}

std::vector<SpeakerChange> Speaker::take_changes() {
    return std::exchange(changes_, {});
}

// ---------------------------------------------------------------------------------------------
// The machine

Machine::Machine(Host& host) : host_(host) {}

void Machine::interrupt(Interrupt number, Registers& regs) {
    switch (number) {
        case Interrupt::video_bios:
            video_bios(regs);
            break;
        case Interrupt::keyboard_bios:
            keyboard_bios(regs);
            break;
        case Interrupt::dos:
            dos(regs);
            break;
        case Interrupt::mouse_driver:
            mouse_driver(regs);
            break;
    }
}

void Machine::video_bios(Registers& r) {
    const int column = video_.cursor_column();
    const int row = video_.cursor_row();
    switch (high_byte(r.ax)) {
        case 0x00:  // set video mode (AL)
            video_.set_mode(low_byte(r.ax));
            host_screen_showing_ = false;
            journal_.clear();
            break;
        case 0x01:  // set cursor shape: CH start line (bit 5 hides), CL end line
            video_.set_cursor_shape(high_byte(r.cx), low_byte(r.cx));
            break;
        case 0x02:  // set cursor position: DH row, DL column (page BH: only page 0 is shown)
            set_cursor(low_byte(r.dx), high_byte(r.dx));
            break;
        case 0x03:  // read cursor position and shape
            r.dx = make_word(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
            r.cx = make_word(video_.cursor_start(), video_.cursor_end());
            break;
        case 0x06:  // scroll up: AL lines (0 blanks), BH attribute, CH,CL top left, DH,DL bottom
                    // right
            scroll_up(low_byte(r.cx), high_byte(r.cx), low_byte(r.dx), high_byte(r.dx),
                      low_byte(r.ax), high_byte(r.bx));
            break;
        case 0x08: {  // read character (AL) and attribute (AH) at the cursor
            const Cell c = video_.cell(column, row);
            r.ax = make_word(c.attr, c.ch);
            break;
        }
        case 0x09:  // write character AL with attribute BL, CX times, from the cursor; no move
            for (int i = 0; i < r.cx && column + i < video_.columns(); ++i) {
                put_cell(column + i, row, Cell{low_byte(r.ax), low_byte(r.bx)});
            }
            break;
        case 0x0A:  // write character AL, CX times, from the cursor; attributes kept; no move
            for (int i = 0; i < r.cx && column + i < video_.columns(); ++i) {
                put_char(column + i, row, low_byte(r.ax));
            }
            break;
        case 0x0E:  // teletype output of AL
            teletype(low_byte(r.ax));
            break;
        case 0x0F:  // current mode: AL mode, AH columns, BH page
            r.ax = make_word(static_cast<std::uint8_t>(video_.columns()), video_.mode());
            set_high(r.bx, 0);
            break;
        case 0x10:  // palette; subfunction 03h: BL 0 bright backgrounds, BL 1 blinking
            if (low_byte(r.ax) == 0x03) video_.set_blink(low_byte(r.bx) != 0);
            break;
        default:
            break;
    }
}

void Machine::teletype(std::uint8_t ch) {
    int column = video_.cursor_column();
    int row = video_.cursor_row();
    switch (ch) {
        case 7:
            ring_bell();
            return;
        case 8:
            if (column > 0) --column;
            break;
        case 10:
            ++row;
            break;
        case 13:
            column = 0;
            break;
        default:
            put_char(column, row, ch);
            if (++column >= video_.columns()) {
                column = 0;
                ++row;
            }
            break;
    }
    if (row >= video_.rows()) {
        // The teletype scrolls with the attribute of the cell at the cursor.
        scroll_up(0, 0, video_.columns() - 1, video_.rows() - 1, 1,
                  video_.cell(column, video_.rows() - 1).attr);
        row = video_.rows() - 1;
    }
    set_cursor(column, row);
}

void Machine::keyboard_bios(Registers& r) {
    switch (high_byte(r.ax)) {
        case 0x00:  // wait for a key: AL code, AH scan code
            while (keyboard_.empty() && !break_pending_) wait_for_key();
            if (keyboard_.empty()) {
                r.ax = 0;  // Ctrl-Break puts a zero word into the buffer
            } else {
                const KeyEntry key = keyboard_.pop();
                r.ax = make_word(key.scan, key.code);
            }
            break;
        case 0x01:  // is a key waiting? ZF set when none; otherwise AX as function 00h gives it
            poll(PollSource::keyboard);
            if (keyboard_.empty()) {
                r.flags = static_cast<std::uint16_t>(r.flags | FLAG_ZERO);
            } else {
                r.flags = static_cast<std::uint16_t>(r.flags & ~FLAG_ZERO);
                r.ax = make_word(keyboard_.front().scan, keyboard_.front().code);
            }
            break;
        default:
            break;
    }
}

void Machine::dos(Registers& r) {
    switch (high_byte(r.ax)) {
        case 0x0C:  // empty the type-ahead buffer; AL names an input function to run after it,
                    // 0 for none
            keyboard_.flush();
            break;
        case 0x2A: {  // get date: CX year, DH month, DL day, AL day of week
            const LocalTime now = local_time();
            r.cx = now.year;
            r.dx =
                make_word(static_cast<std::uint8_t>(now.month), static_cast<std::uint8_t>(now.day));
            set_low(r.ax, static_cast<std::uint8_t>(now.day_of_week));
            break;
        }
        case 0x2C: {  // get time: CH hour, CL minute, DH second, DL hundredths
            const LocalTime now = local_time();
            r.cx = make_word(static_cast<std::uint8_t>(now.hour),
                             static_cast<std::uint8_t>(now.minute));
            r.dx = make_word(static_cast<std::uint8_t>(now.second),
                             static_cast<std::uint8_t>(now.hundredths));
            break;
        }
        default:
            break;
    }
}

void Machine::mouse_driver(Registers& r) {
    // Without a driver the interrupt returns at once and every register stays as it was.
    if (!mouse_.installed()) return;
    const int columns = video_.columns();
    switch (r.ax) {
        case 0x0000:  // reset: AX FFFFh (mouse installed), BX number of buttons
            mouse_.reset(columns);
            r.ax = 0xFFFF;
            r.bx = 3;
            break;
        case 0x0001:
            mouse_.show();
            break;
        case 0x0002:
            mouse_.hide();
            break;
        case 0x0003:  // position and buttons: BX buttons, CX horizontal, DX vertical
            poll(PollSource::mouse);
            mouse_.count_read();
            r.bx = mouse_.buttons();
            r.cx = mouse_.x();
            r.dx = mouse_.y();
            break;
        case 0x0004:  // set position: CX horizontal, DX vertical
            mouse_.set_position(r.cx, r.dx, columns);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Screen memory and the journal of the host's own screen

void Machine::read_memory(std::uint16_t segment, std::uint16_t offset,
                          std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = video_.read_byte(segment, static_cast<std::uint16_t>(offset + i));
    }
    if (host_screen_showing_ && segment == video_.segment() && offset == 0) {
        host_screen_copy_.assign(out.begin(), out.end());
        host_screen_copied_ = true;
    }
}

void Machine::write_memory(std::uint16_t segment, std::uint16_t offset,
                           std::span<const std::uint8_t> in) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        video_.write_byte(segment, static_cast<std::uint16_t>(offset + i), in[i]);
    }
    if (!host_screen_showing_ && host_screen_copied_ && segment == video_.segment() &&
        offset == 0 && video_.mode() == MODE_80X25_COLOUR &&
        std::equal(in.begin(), in.end(), host_screen_copy_.begin(), host_screen_copy_.end())) {
        host_screen_showing_ = true;
        journal_.clear();
    }
}

void Machine::journal(const ScreenEvent& event) {
    if (host_screen_showing_) journal_.push_back(event);
}

std::vector<ScreenEvent> Machine::take_journal() {
    return std::exchange(journal_, {});
}

void Machine::put_cell(int column, int row, Cell value) {
    video_.set_cell(column, row, value);
    ScreenEvent e;
    e.kind = ScreenEvent::Kind::put;
    e.column = static_cast<std::int16_t>(column);
    e.row = static_cast<std::int16_t>(row);
    e.ch = value.ch;
    e.attr = value.attr;
    journal(e);
}

void Machine::put_char(int column, int row, std::uint8_t ch) {
    put_cell(column, row, Cell{ch, video_.cell(column, row).attr});
}

void Machine::scroll_up(int left, int top, int right, int bottom, int lines, std::uint8_t attr) {
    video_.scroll_up(left, top, right, bottom, lines, attr);
    ScreenEvent e;
    e.kind = ScreenEvent::Kind::scroll;
    e.column = static_cast<std::int16_t>(left);
    e.row = static_cast<std::int16_t>(top);
    e.right = static_cast<std::int16_t>(right);
    e.bottom = static_cast<std::int16_t>(bottom);
    e.lines = static_cast<std::uint8_t>(std::clamp(lines, 0, 255));
    e.attr = attr;
    journal(e);
}

void Machine::set_cursor(int column, int row) {
    video_.set_cursor(column, row);
    ScreenEvent e;
    e.kind = ScreenEvent::Kind::cursor;
    e.column = static_cast<std::int16_t>(video_.cursor_column());
    e.row = static_cast<std::int16_t>(video_.cursor_row());
    journal(e);
}

// ---------------------------------------------------------------------------------------------
// Time, waiting, bells

std::uint64_t Machine::event_time_us() {
    // A program that goes on straight after a delay has lost no time in between, however late
    // its host woke it: a note or pause that follows a delay starts where the delay ended, so
    // every note and gap keeps the length the program asked for. Only a process that was held
    // up for good (stopped, say) goes back to the real clock.
    constexpr std::uint64_t HELD_UP_US = 1'000'000;
    const std::uint64_t now = host_.now_us();
    if (timeline_held_ && now <= timeline_us_ + HELD_UP_US) return timeline_us_;
    timeline_held_ = false;
    return now;
}

void Machine::delay_ms(std::uint16_t ms) {
    const std::uint64_t deadline = event_time_us() + std::uint64_t{ms} * 1000;
    host_.sync(*this, SyncReason::delay, deadline);
    timeline_held_ = true;
    timeline_us_ = deadline;
}

void Machine::release_timeline() {
    // The program looks at its input: in silence, its time is the real clock's again.
    if (speaker_.hz() == 0) timeline_held_ = false;
}

void Machine::wait_for_key() {
    release_timeline();
    host_.sync(*this, SyncReason::key_wait, 0);
}

unsigned Machine::take_bells() {
    return std::exchange(bells_, 0U);
}

}  // namespace nb::pc
