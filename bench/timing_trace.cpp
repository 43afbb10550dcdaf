/*
 * Turns the session's callbacks into lines of a trace file. A clock reading is kept and not
 * written at once; the later callbacks put it in front of what they report, so a line shows which
 * reading the program was working from. A press takes two calls: press_taken holds its read time
 * and mouse_read writes the line. The knobs act apart from the file: with no trace open,
 * key_check_wait still changes the wait and game_screen_shown can still end the session.
 */
#include "timing_trace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "session/real_clock.hpp"
#include "session/session.hpp"
#include "windows/window_table.hpp"

namespace nb::bench {

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// The time box's text as the PC's screen shows it: the first line of its interior, without
// blanks; empty off the game's screen.
std::string time_box_text(const pc::Machine& pc) {
    const pc::VideoAdapter& video = pc.video();
    if (pc.host_screen_showing() || video.columns() != 40) return {};
    const WindowRec& w = window_rec(WIN_TIME);
    std::string text;
    // The record counts from 1 and holds the frame, the screen's cells count from 0. With x1 = 5
    // and x2 = 12 the loop reads cells 5 to 10, which are columns 6 to 11, between the two sides
    // of the frame.
    for (int column = w.x1; column < w.x2 - 1; ++column) {
        const std::uint8_t ch = video.cell(column, w.y1).ch;  // 0-based: the row below the frame
        if (ch != ' ' && ch != 0) text += static_cast<char>(ch);
    }
    return text;
}

}  // namespace

BenchKnobs bench_knobs_from_environment() {
    BenchKnobs k;
    k.trace_path = std::string(environment("NUMBLITZ_TIMING_TRACE"));
    const std::string_view wait = environment("NUMBLITZ_POLL_WAIT");
    // Any other value, or none, leaves PollWait::as_played.
    if (wait == "off") k.poll_wait = BenchKnobs::PollWait::off;
    if (wait == "hundredth") k.poll_wait = BenchKnobs::PollWait::every_hundredth;
    k.end_at_first_screen = environment("NUMBLITZ_END_AT_FIRST_SCREEN") == "1";
    return k;
}

TimingTrace::TimingTrace(BenchKnobs knobs) : knobs_(std::move(knobs)) {
    if (knobs_.trace_path.empty()) return;
    fd_ =
        open(knobs_.trace_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

TimingTrace::~TimingTrace() {
    if (fd_ >= 0) close(fd_);
}

std::string clock_text(const pc::LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", unsigned{time.hour},
                  unsigned{time.minute}, unsigned{time.second}, unsigned{time.hundredths});
    return text;
}

std::string TimingTrace::reading() const {
    return std::to_string(clock_us_) + " " + clock_text(clock_);
}

void TimingTrace::clock_read(const pc::Machine& pc, std::uint64_t at_us,
                             const pc::LocalTime& time) {
    if (!on()) return;
    const std::uint64_t flushes = pc.keyboard().flushes();
    // Written before the fields below are replaced, since the flush came after the previous
    // reading. Several flushes between two readings give one line.
    if (have_clock_ && flushes != clock_flushes_) write_line("flush " + reading());
    have_clock_ = true;
    clock_us_ = at_us;
    clock_ = time;
    clock_flushes_ = flushes;
}

void TimingTrace::press_taken(std::uint64_t read_us) {
    // Of several presses before the next mouse read the first one's time is kept.
    if (!on() || press_pending_) return;
    press_pending_ = true;
    press_read_us_ = read_us;
}

void TimingTrace::mouse_read(const pc::Machine&) {
    // A press is pending only if the trace was on when it was taken, so this needs no check of its
    // own.
    if (!press_pending_) return;
    press_pending_ = false;
    write_line("press " + reading() + " " + std::to_string(press_read_us_));
}

void TimingTrace::presented(const pc::Machine& pc) {
    if (!on() || !have_clock_) return;
    std::string text = time_box_text(pc);
    if (text.empty() || text == box_) return;
    box_ = std::move(text);
    write_line("box " + reading() + " " + box_);
}

void TimingTrace::game_screen_shown(const pc::Machine&) {
    if (on()) write_line("shown " + std::to_string(host::monotonic_us()));
    // Thrown after the line above is written, and with the trace off too.
    if (knobs_.end_at_first_screen) throw host::SessionEnd{0};
}

std::uint64_t TimingTrace::key_check_wait(host::SessionClock& clock, std::uint64_t until_us) {
    switch (knobs_.poll_wait) {
        case BenchKnobs::PollWait::as_played:
            break;
        case BenchKnobs::PollWait::every_hundredth:
            // 0 means no wait and stays 0; only a real wait is moved.
            if (until_us != 0) until_us = clock.next_hundredth_us(clock.now_us());
            break;
        case BenchKnobs::PollWait::off:
            until_us = 0;
            break;
    }
    if (on()) write_line("wait " + reading() + " " + std::to_string(until_us));
    return until_us;
}

void TimingTrace::write_line(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take part of the line: the loop goes on from `done`, and starts again when a
        // signal interrupted it.
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a trace that cannot be written is no trace; the game goes on
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb::bench
