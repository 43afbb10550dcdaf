#include "hosts/web/web_host.hpp"

#include <algorithm>
#include <ctime>
#include <string>

#include "hosts/common/cp437.hpp"
#include "hosts/web/page_keys.hpp"
#include "run/lifecycle.hpp"

namespace nb::web {

namespace {

constexpr std::uint64_t HUNDREDTH_US = 10'000;

std::uint16_t button_bit(int page_button) {
    switch (page_button) {
        case 0:
            return pc::BUTTON_LEFT;
        case 1:
            return pc::BUTTON_MIDDLE;
        case 2:
            return pc::BUTTON_RIGHT;
        default:
            return 0;
    }
}

// The host's own screen as plain lines: every row down to the cursor's or the last one with
// something on it, trailing blanks dropped.
std::string console_text(const pc::VideoAdapter& video) {
    std::vector<std::string> lines;
    std::size_t used = static_cast<std::size_t>(video.cursor_row()) + 1;
    for (int r = 0; r < video.rows(); ++r) {
        std::string line;
        for (int c = 0; c < video.columns(); ++c)
            line.push_back(static_cast<char>(video.cell(c, r).ch));
        line.erase(line.find_last_not_of(std::string(" \0", 2)) + 1);
        if (!line.empty()) used = std::max(used, static_cast<std::size_t>(r) + 1);
        lines.push_back(host::cp437_to_utf8(line));
    }
    std::string text;
    for (std::size_t i = 0; i < used && i < lines.size(); ++i) text += lines[i] + "\n";
    return text;
}

}  // namespace

WebHost::WebHost() : machine_(*this) {}

std::uint64_t WebHost::now_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000U +
           static_cast<std::uint64_t>(t.tv_nsec / 1000);
}

pc::LocalTime WebHost::local_time() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::tm tm{};
    localtime_r(&t.tv_sec, &tm);
    pc::LocalTime now;
    now.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    now.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    now.day = static_cast<std::uint16_t>(tm.tm_mday);
    now.day_of_week = static_cast<std::uint16_t>(tm.tm_wday);
    now.hour = static_cast<std::uint16_t>(tm.tm_hour);
    now.minute = static_cast<std::uint16_t>(tm.tm_min);
    now.second = static_cast<std::uint16_t>(tm.tm_sec);
    now.hundredths = static_cast<std::uint16_t>(t.tv_nsec / 10'000'000);
    return now;
}

std::uint64_t WebHost::next_hundredth_us() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    const std::uint64_t now = now_us();
    const auto into_hundredth_us = static_cast<std::uint64_t>(t.tv_nsec / 1000) % HUNDREDTH_US;
    // A µs more for the two readings' truncation: never before the change.
    return now + (HUNDREDTH_US - into_hundredth_us) + 1;
}

void WebHost::present() {
    const pc::VideoAdapter& video = machine_.video();
    const bool host_screen = machine_.host_screen_showing();
    const int cursor =
        video.cursor_visible() ? video.cursor_row() * video.columns() + video.cursor_column() : -1;
    if (video.generation() != shown_generation_ || cursor != shown_cursor_ ||
        host_screen != shown_host_screen_) {
        shown_generation_ = video.generation();
        shown_cursor_ = cursor;
        shown_host_screen_ = host_screen;
        if (host_screen) {
            show_console_text(console_text(video));
        } else {
            const auto cells = static_cast<std::size_t>(video.columns() * video.rows());
            glyphs_.resize(cells);
            attributes_.resize(cells);
            for (int r = 0; r < video.rows(); ++r) {
                for (int c = 0; c < video.columns(); ++c) {
                    const pc::Cell cell = video.cell(c, r);
                    const auto i = static_cast<std::size_t>(r * video.columns() + c);
                    glyphs_[i] = static_cast<std::uint16_t>(host::cp437_to_unicode(cell.ch));
                    attributes_[i] = cell.attr;
                }
            }
            show_screen({glyphs_, attributes_, video.columns(), video.rows(), video.cursor_column(),
                         video.cursor_row(), video.cursor_visible(), video.blink()});
        }
    }
    if (machine_.take_bells() > 0) ring_page_bell();
}

void WebHost::apply(const PageEvent& event, bool discard_keys) {
    pc::MouseDriver& mouse = machine_.mouse();
    switch (event.kind) {
        case PageEvent::Kind::key:
            if (discard_keys) break;
            if (const auto key = key_entry_for(event.key, event.ctrl)) {
                machine_.keyboard().push(*key);
            }
            break;
        case PageEvent::Kind::mouse_move:
            mouse.move_to_cell(event.column, event.row, machine_.video().columns());
            break;
        case PageEvent::Kind::mouse_down:
            held_ = static_cast<std::uint16_t>(held_ | button_bit(event.button));
            latched_ = static_cast<std::uint16_t>(latched_ | button_bit(event.button));
            latch_reads_ = mouse.reads();
            break;
        case PageEvent::Kind::mouse_up:
            held_ = static_cast<std::uint16_t>(held_ & ~button_bit(event.button));
            break;
        case PageEvent::Kind::break_key:
            machine_.request_break();
            break;
    }
}

void WebHost::take_input(bool discard_keys) {
    PageEvent event;
    while (take_page_event(event)) apply(event, discard_keys);
}

void WebHost::sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) {
    // A press stays visible until the program has read the mouse once after it.
    if (latched_ != 0 && pc.mouse().reads() > latch_reads_) latched_ = 0;
    // The program emptied its keyboard buffer: keys the page still holds go too.
    if (pc.keyboard().flushes() != flushes_seen_) {
        flushes_seen_ = pc.keyboard().flushes();
        take_input(true);
    }
    present();
    switch (why) {
        case pc::SyncReason::poll:
            // The wait at a key check lasts until the clock's next hundredth, when the time box
            // can next change; input ends it at once.
            if (pc.poll_source() == pc::Machine::PollSource::keyboard) {
                const std::uint64_t until = next_hundredth_us();
                const std::uint64_t now = now_us();
                wait_for_page(until > now ? static_cast<double>(until - now) / 1000.0 : 0.0);
            }
            take_input(false);
            break;
        case pc::SyncReason::key_wait:
            while (pc.keyboard().empty() && !pc.break_pending()) {
                wait_for_page(-1);
                take_input(false);
                present();
            }
            break;
        case pc::SyncReason::delay:
            for (std::uint64_t now = now_us(); now < deadline_us; now = now_us()) {
                wait_for_page(static_cast<double>(deadline_us - now) / 1000.0);
                take_input(false);
            }
            break;
        case pc::SyncReason::stop:
            break;
    }
    pc.mouse().set_buttons(static_cast<std::uint16_t>(held_ | latched_));
}

int WebHost::run(std::vector<Text> arguments) {
    const int exit_code = run_program(machine_, std::move(arguments));
    present();
    report_exit(exit_code);
    return exit_code;
}

}  // namespace nb::web
