/*
 * Remembers the latest clock reading, input time and flush count, and writes a line once a later
 * call shows what happened in between. A press line takes input_read, press_decoded and mouse_read
 * in that order, and clock_read supplies the time it carries.
 */
#include "session/timing_trace.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace nb::host {

TimingTrace::TimingTrace(const std::string& path) {
    if (path.empty()) return;
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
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

void TimingTrace::clock_read(std::uint64_t at_us, const pc::LocalTime& time,
                             std::uint64_t flushes) {
    if (!on()) return;
    // The line reports the previous reading, so it must go out before the fields below are
    // overwritten. Several flushes between two readings give one line.
    if (have_clock_ && flushes != clock_flushes_) {
        write_line("flush " + std::to_string(clock_us_) + " " + clock_text(clock_));
    }
    have_clock_ = true;
    clock_us_ = at_us;
    clock_ = time;
    clock_flushes_ = flushes;
}

void TimingTrace::press_decoded() {
    // A second press before the mouse read is dropped, so the first one's read time stands.
    if (!on() || press_pending_) return;
    press_pending_ = true;
    press_read_us_ = input_read_us_;
}

void TimingTrace::mouse_read() {
    // Pending is set only while the trace is on, so this test covers on() too.
    if (!press_pending_) return;
    press_pending_ = false;
    write_line("press " + std::to_string(clock_us_) + " " + clock_text(clock_) + " " +
               std::to_string(press_read_us_));
}

void TimingTrace::write_line(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a trace that cannot be written is no trace; the game goes on
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace nb::host
