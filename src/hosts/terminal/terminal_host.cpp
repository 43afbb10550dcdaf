#include "hosts/terminal/terminal_host.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

#include "hosts/terminal/tty.hpp"
#include "run/lifecycle.hpp"
#include "session/program_messages.hpp"
#include "session/real_clock.hpp"

namespace nb::host {

namespace {

// Button-event tracking (1002: presses, releases and motion while a button is down) in the SGR
// encoding (1006). A terminal without 1006 ignores it and reports in the X10 encoding, which
// the decoder reads as well.
constexpr std::string_view MOUSE_ON = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Cancels an escape sequence the process may have been cut off in the middle of.
constexpr std::string_view CANCEL = "\x18";

constexpr int CLOSED_TERMINAL_EXIT = 128 + SIGHUP;

std::uint16_t button_bit(MouseButton b) {
    switch (b) {
        case MouseButton::left:
            return pc::BUTTON_LEFT;
        case MouseButton::right:
            return pc::BUTTON_RIGHT;
        case MouseButton::middle:
            return pc::BUTTON_MIDDLE;
        case MouseButton::none:
            break;
    }
    return 0;
}

}  // namespace

TerminalHost::TerminalHost(int in_fd, int out_fd, std::string term, SpeakerOutput* speaker)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      write_fd_(tty::open_writer(out_fd)),
      term_(std::move(term)),
      caps_(load_term_caps(term_, out_fd)),
      decoder_(caps_.keys),
      presenter_(caps_, write_fd_),
      plain_(caps_, pc::ATTR_NORMAL, 80),
      session_(*this, clock_, speaker) {}

TerminalHost::~TerminalHost() {
    presenter_.stop();
    tty::close_writer(write_fd_, out_fd_);
}

bool TerminalHost::write_out(const std::string& bytes) {
    // A terminal that takes no output loses it: once it takes output again, the whole picture
    // is drawn anew.
    if (tty::write_all(write_fd_, bytes)) return true;
    presenter_.forget_terminal();
    return false;
}

void TerminalHost::query_size() {
    winsize size{};
    if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
    }
    plain_.set_terminal_columns(columns_);
    presenter_.resize(columns_, rows_);
}

void TerminalHost::update_restore_sequence(bool entering_full_screen) {
    std::string bytes(CANCEL);
    if (mouse_reporting_) bytes += MOUSE_OFF;
    bytes += caps_.sgr0;
    bytes += caps_.cursor_normal;
    if (presenter_.active() || entering_full_screen) {
        bytes += caps_.exit_alternate;
        // Without an alternate screen the board stands on the terminal's only one: it goes, as
        // at the end, so that a suspend or a crash leaves the shell a clear screen.
        if (!caps_.alternate_screen) bytes += caps_.clear_screen;
    }
    tty::set_restore_sequence(bytes);
}

void TerminalHost::take_over_again(bool handed_back) {
    // The modes first: in the background the process stops here, before it draws anything,
    // until it is brought to the foreground.
    tty::reassert_raw_mode();
    std::string again;
    if (presenter_.active()) {
        // After a stop from outside the terminal may still show the alternate screen: leaving it
        // first puts the normal screen's cursor back, to be saved again on entering (a terminal
        // with one saved cursor for both screens would keep the alternate screen's, and the
        // last screen would be shown there).
        if (!handed_back) again += caps_.exit_alternate;
        again += caps_.enter_alternate;
    }
    if (mouse_reporting_) again += MOUSE_ON;
    write_out(again);
    // Whatever ran meanwhile drew over the screen and moved the cursor.
    presenter_.forget_terminal();
    plain_.forget_column();
}

bool TerminalHost::begin() {
    tty::install_signal_handlers(write_fd_);
    if (!tty::enter_raw_mode(in_fd_)) {
        const int error = errno;
        tty::restore_modes();
        tty::remove_signal_handlers();
        program_message(std::string("cannot set the terminal's modes: ") + std::strerror(error));
        return false;
    }
    update_restore_sequence();
    // A terminal that does not report the mouse is a PC without a mouse driver.
    pc().mouse().set_installed(caps_.mouse);
    query_size();
    // The PC's cursor at the upper left stands for wherever the terminal's cursor is.
    plain_.anchor(0, 0);
    return true;
}

void TerminalHost::end(bool show_last_screen) {
    // The terminal is only handed back from here on: one that takes nothing is not waited for.
    tty::bound_writes();
    std::string out;
    const pc::VideoAdapter& video = pc().video();
    const bool doubled = video.columns() < 80 && video.columns() * 2 <= columns_;
    if (presenter_.active()) {
        leave_full_screen();
        // The last PC screen stays readable in the normal screen, the cursor below it. A
        // terminal without an alternate screen was drawn over: it starts afresh at the top.
        if (show_last_screen) {
            if (caps_.exit_alternate.empty()) out += caps_.clear_screen;
            out += own_row();
            out += screen_lines(video, caps_, pc::ATTR_NORMAL, doubled);
        }
    } else if ((full_screen_failed_ || board_waiting_) && show_last_screen) {
        // Appended one after the other: GCC 12 at -O3 warns falsely (-Wrestrict) about a
        // literal prefixed to a temporary string.
        out += own_row();
        out += '\r';
        out += screen_lines(video, caps_, pc::ATTR_NORMAL, doubled);
    } else {
        plain_.finish(out);
    }
    out += caps_.sgr0;
    out += caps_.cursor_normal;
    const bool taken = write_out(out);
    // What the terminal sent while it was asked where its cursor stands, and the game did not
    // read, is dropped as the rest is.
    tty::raise_signal_keys(early_input_.data(), early_input_.size());
    early_input_.clear();
    // Mouse reporting is off by now: the terminal answers the request after the last report it
    // sent. One that has stopped reading is not asked (it would answer the shell later).
    const bool asked = mouse_reported_ && taken && !tty::writes_given_up() &&
                       write_out(std::string(tty::STATUS_REQUEST));
    if (mouse_reported_) tty::discard_input_in_flight(in_fd_, asked);
    tty::restore_modes();
    tty::set_restore_sequence("");
    // The stops keep their handlers until the process ends: one that comes during the farewell
    // still decides the exit code.
    tty::remove_terminal_signal_handlers();
    session_.finish();
}

int TerminalHost::run(std::vector<Text> arguments) {
    if (!begin()) return 1;
    const RunEnd ran = run_to_end([&] { return run_program(pc(), std::move(arguments)); });
    end(ran.by_program);
    return ran.exit_code;
}

void TerminalHost::enter_full_screen() {
    if (full_screen_failed_) return;
    // The restore sequence undoes each thing before it is switched on: a crash in between
    // leaves nothing on.
    update_restore_sequence(true);
    if (!presenter_.start(columns_, rows_)) {
        full_screen_failed_ = true;
        update_restore_sequence();
        return;
    }
    if (!tty::reassert_raw_mode()) throw SessionEnd{CLOSED_TERMINAL_EXIT};
    if (pc().mouse().installed()) {
        mouse_reporting_ = true;
        mouse_reported_ = true;
        tty::note_mouse_reporting();
        update_restore_sequence();
        write_out(std::string(MOUSE_ON));
    }
}

void TerminalHost::leave_full_screen() {
    if (mouse_reporting_) {
        write_out(std::string(MOUSE_OFF));
        mouse_reporting_ = false;
    }
    presenter_.stop();
    // Leaving the alternate screen puts the terminal's cursor back where it stood on entering;
    // without one, the screen was cleared and the cursor is at its top.
    plain_.forget_column();
    cursor_may_be_mid_row_ = caps_.alternate_screen;
    update_restore_sequence();
}

std::string TerminalHost::own_row() {
    if (!cursor_may_be_mid_row_) return "";
    cursor_may_be_mid_row_ = false;
    // A terminal that did not answer once is not waited for again; one without an entry may not
    // know the request at all.
    if (!terminal_answers_ || !caps_.known || tty::writes_given_up()) return "";
    const tty::CursorPlace place = tty::ask_cursor_place(in_fd_, write_fd_, early_input_);
    if (!place.answered) terminal_answers_ = false;
    return place.column > 1 ? "\r\n" : "";
}

void TerminalHost::show_waiting_board() {
    if (!board_waiting_) return;
    board_waiting_ = false;
    enter_full_screen();
    presenter_.present(pc().video());
}

void TerminalHost::present(pc::Machine& pc) {
    if (pc.host_screen_showing()) {
        board_waiting_ = false;
        if (presenter_.active()) leave_full_screen();
        const std::vector<pc::ScreenEvent> events = pc.take_journal();
        if (!events.empty()) {
            std::string out = own_row();
            plain_.replay(events, out);
            write_out(out);
        }
    } else {
        if (!presenter_.active()) {
            if (!caps_.alternate_screen && !full_screen_failed_) {
                board_waiting_ = true;
                return;
            }
            enter_full_screen();
        }
        presenter_.present(pc.video());
    }
}

void TerminalHost::ring_bell() {
    write_out(caps_.bell.empty() ? "\a" : caps_.bell);
}

SessionSignals TerminalHost::take_signals() {
    const tty::Signals s = tty::take_signals();
    SessionSignals taken;
    if (s.terminate != 0) taken.end_exit_code = 128 + s.terminate;
    taken.break_key = s.break_key;
    if (s.resumed) take_over_again(s.handed_back);
    // The size may have changed while the process was stopped.
    if (s.resized || s.resumed) {
        query_size();
        presenter_.present(pc().video());
    }
    return taken;
}

void TerminalHost::convert(const std::vector<InputEvent>& events, std::uint64_t read_us,
                           std::vector<SessionInput>& out) {
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::key) {
            out.push_back(SessionInput::of_key({e.key.code, e.key.scan}, read_us));
            continue;
        }
        // Mouse reports stand for the PC's mouse only while its screen is shown. Under the
        // notice that asks for a larger terminal no click reaches the board; a release still
        // lets go of a button held from before.
        if (!presenter_.active()) continue;
        const MouseInput& m = e.mouse;
        if (!presenter_.layout().fits) {
            if (m.action == MouseAction::release) {
                out.push_back(SessionInput::of_mouse(SessionInput::Action::release,
                                                     button_bit(m.button), -1, -1, read_us));
            }
            continue;
        }
        const PcCell cell = pc_cell_at(presenter_.layout(), m.column, m.row);
        const auto action = m.action == MouseAction::press     ? SessionInput::Action::press
                            : m.action == MouseAction::release ? SessionInput::Action::release
                                                               : SessionInput::Action::motion;
        out.push_back(
            SessionInput::of_mouse(action, button_bit(m.button), cell.column, cell.row, read_us));
    }
}

void TerminalHost::read_input(std::vector<SessionInput>& out) {
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t n = read(in_fd_, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) throw SessionEnd{CLOSED_TERMINAL_EXIT};
    decode(std::span(buffer.data(), static_cast<std::size_t>(n)), out);
}

void TerminalHost::decode(std::span<const std::uint8_t> bytes, std::vector<SessionInput>& out) {
    const std::uint64_t read_us = clock_.now_us();
    std::vector<InputEvent> events;
    decoder_.feed(bytes, read_us, events);
    convert(events, read_us, out);
}

void TerminalHost::wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) {
    show_waiting_board();
    // What came while the terminal was asked where its cursor stands is input already there.
    if (!early_input_.empty()) {
        take_input(out);
        return;
    }
    if (const auto due = decoder_.deadline_us()) until_us = std::min(until_us, *due);
    const std::uint64_t now = clock_.now_us();
    std::array<pollfd, 2> fds = {{{in_fd_, POLLIN, 0}, {tty::wake_fd(), POLLIN, 0}}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    int ready = 0;
    if (until_us == FOREVER) {
        ready = ppoll(fds.data(), count, nullptr, nullptr);
    } else {
        const std::uint64_t wait = until_us > now ? until_us - now : 0;
        const timespec timeout{static_cast<time_t>(wait / 1'000'000),
                               static_cast<long>(wait % 1'000'000) * 1000};
        ready = ppoll(fds.data(), count, &timeout, nullptr);
    }
    if (ready > 0 && fds[0].revents != 0) read_input(out);
    std::vector<InputEvent> events;
    const std::uint64_t after = clock_.now_us();
    decoder_.expire(after, events);
    convert(events, after, out);
}

void TerminalHost::take_input(std::vector<SessionInput>& out) {
    show_waiting_board();
    take_arrived_input(out);
}

void TerminalHost::take_arrived_input(std::vector<SessionInput>& out) {
    if (!early_input_.empty()) {
        const std::string early = std::exchange(early_input_, {});
        decode(std::span(reinterpret_cast<const std::uint8_t*>(early.data()), early.size()), out);
    }
    pollfd fd{in_fd_, POLLIN, 0};
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) read_input(out);
    std::vector<InputEvent> events;
    const std::uint64_t now = clock_.now_us();
    decoder_.expire(now, events);
    convert(events, now, out);
}

void TerminalHost::take_input_at_flush(std::vector<SessionInput>& out) {
    take_arrived_input(out);
    std::vector<InputEvent> events;
    decoder_.give_up_escape(events);
    convert(events, clock_.now_us(), out);
}

}  // namespace nb::host
