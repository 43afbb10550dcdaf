#include "hosts/web_page/page.hpp"

#include <emscripten.h>

#include <array>
#include <type_traits>

// The imports from web/page.js. nb_page_wait is the only one that suspends the program
// (Asyncify, an import the link names as one that does): the page unwinds the program's stack
// into `area`, and rewinds it when input arrives or the time is up, in that task, with no
// promise in between.

// clang-format off
EM_JS(int, nb_page_wait, (double timeout_ms, void* area, int bytes), {
    return nbPage.wait(timeout_ms, area, bytes);
});
EM_JS(void, nb_page_share_count, (int* count), {
    nbPage.shareCount(count);
});
EM_JS(int, nb_page_take_event, (int* fields, double* time_ms), {
    return nbPage.takeEvent(fields, time_ms) ? 1 : 0;
});
EM_JS(double, nb_page_now_ms, (), {
    return performance.now();
});
EM_JS(void, nb_page_show_picture, (const void* pixels, const int* rects, int rect_count), {
    nbPage.showPicture(pixels, rects, rect_count);
});
EM_JS(void, nb_page_show_console_text, (const char* utf8), {
    nbPage.showConsoleText(UTF8ToString(utf8));
});
EM_JS(void, nb_page_bell, (), {
    nbPage.bell();
});
EM_JS(void, nb_page_mark_first_board, (), {
    nbPage.markFirstBoard();
});
EM_JS(void, nb_page_record_click, (double clock_ms, double event_ms, double taken_ms), {
    nbPage.recordClick(clock_ms, event_ms, taken_ms);
});
EM_JS(void, nb_page_report_exit, (int exit_code), {
    nbPage.reportExit(exit_code);
});
EM_JS(double, nb_page_audio_time, (), {
    return nbPage.audioTime();
});
EM_JS(void, nb_page_schedule_tone, (double audio_s, int hz), {
    nbPage.scheduleTone(audio_s, hz);
});
// clang-format on

namespace nb::web {

namespace {

// The fields nb_page_take_event fills, in this order.
enum Field : std::size_t { KIND, CODE, SCAN, BUTTON, X, Y, WIDTH, HEIGHT, FIELD_COUNT };

// Where the program's stack goes while it waits: Asyncify's two words (where the saved part
// ends so far, where the area ends), then what each frame from the entry point down to the wait
// keeps: the place of its call and its locals. A few hundred bytes in the game.
alignas(16) std::array<std::uint8_t, 16384> saved_stack;

// How many events the page holds for the program: the page keeps it up to date here, so a look
// for input takes no call to the page.
int events_waiting = 0;
const bool count_shared = (nb_page_share_count(&events_waiting), true);

int page_wait(double timeout_ms) {
    return nb_page_wait(timeout_ms, saved_stack.data(), static_cast<int>(saved_stack.size()));
}

}  // namespace

bool wait_for_page(double timeout_ms) {
    if (page_has_input()) return true;
    return page_wait(timeout_ms) != 0;
}

void give_page_a_turn() {
    page_wait(0);
}

bool page_has_input() {
    return events_waiting != 0;
}

bool take_page_event(PageEvent& event) {
    if (events_waiting == 0) return false;
    std::array<int, FIELD_COUNT> fields{};
    double time_ms = 0;
    if (nb_page_take_event(fields.data(), &time_ms) == 0) return false;
    event.kind = static_cast<PageEvent::Kind>(fields[KIND]);
    event.code = fields[CODE];
    event.scan = fields[SCAN];
    event.button = fields[BUTTON];
    event.x = fields[X];
    event.y = fields[Y];
    event.width = fields[WIDTH];
    event.height = fields[HEIGHT];
    event.time_ms = time_ms;
    return true;
}

double page_now_ms() {
    return nb_page_now_ms();
}

// The page reads the rectangles as they are: x, y, width, height, one after the other.
static_assert(sizeof(host::Rect) == 4 * sizeof(int) && std::is_standard_layout_v<host::Rect>);

void show_picture(const host::Frame& frame, std::span<const host::Rect> rects) {
    nb_page_show_picture(frame.pixels().data(), reinterpret_cast<const int*>(rects.data()),
                         static_cast<int>(rects.size()));
}

void show_console_text(const std::string& utf8) {
    nb_page_show_console_text(utf8.c_str());
}

void ring_page_bell() {
    nb_page_bell();
}

void mark_first_board() {
    nb_page_mark_first_board();
}

void record_click(std::uint64_t clock_us, std::uint64_t event_us, std::uint64_t taken_us) {
    nb_page_record_click(static_cast<double>(clock_us) / 1000.0,
                         static_cast<double>(event_us) / 1000.0,
                         static_cast<double>(taken_us) / 1000.0);
}

void report_exit(int exit_code) {
    nb_page_report_exit(exit_code);
}

std::optional<double> page_audio_time() {
    const double t = nb_page_audio_time();
    if (t < 0) return std::nullopt;
    return t;
}

void schedule_tone(double audio_s, std::uint16_t hz) {
    nb_page_schedule_tone(audio_s, hz);
}

}  // namespace nb::web
