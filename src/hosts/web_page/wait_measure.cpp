// Measures the page wait (page.hpp) in a browser, for web/measure: what a zero wait costs, how
// long a chain of 1 ms waits takes, and how soon the program runs again once input comes. Each
// is measured the way the host waits and, for comparison, the way it does not.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/web_page/page.hpp"

// clang-format off
EM_JS(void, measure_set_waits, (int zero_by_timeout, int timer_hands_over), {
    nbPage.zeroWaitBy = zero_by_timeout ? 'timeout' : 'message';
    nbPage.timerHandsOver = timer_hands_over !== 0;
});
// Input comes after delay_ms, from a task of its own as a real input event does; the time it
// came is kept for measure_input_time.
EM_JS(void, measure_input_after, (double delay_ms), {
    setTimeout(() => {
        nbMeasureInputTime = performance.now();
        nbPage.push(0, [97, 0, 0, 0, 0, 0, 0], performance.now());
    }, delay_ms);
});
EM_JS(double, measure_input_time, (), {
    return nbMeasureInputTime;
});
EM_JS(void, measure_done, (const char* text), {
    nbMeasureResult = UTF8ToString(text);
});
// clang-format on

namespace {

struct Figures {
    double mean = 0;
    double median = 0;
    double max = 0;
};

Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    Figures f;
    for (const double s : samples) f.mean += s;
    f.mean /= static_cast<double>(samples.size());
    f.median = samples[samples.size() / 2];
    f.max = samples.back();
    return f;
}

std::string line(const char* what, const Figures& f, const char* unit) {
    std::array<char, 200> text{};
    std::snprintf(text.data(), text.size(), "%-50s mean %8.3f  median %8.3f  max %8.3f %s\n", what,
                  f.mean, f.median, f.max, unit);
    return text.data();
}

Figures zero_waits(bool by_timeout) {
    measure_set_waits(by_timeout ? 1 : 0, 1);
    std::vector<double> samples;
    for (int i = 0; i < 500; ++i) {
        const double start = emscripten_get_now();
        nb::web::give_page_a_turn();
        samples.push_back((emscripten_get_now() - start) * 1000.0);
    }
    return figures(samples);
}

Figures one_ms_waits(bool hand_over) {
    measure_set_waits(0, hand_over ? 1 : 0);
    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        const double start = emscripten_get_now();
        nb::web::wait_for_page(1.0);
        samples.push_back(emscripten_get_now() - start);
    }
    return figures(samples);
}

Figures input_wakes() {
    measure_set_waits(0, 0);
    std::vector<double> samples;
    nb::web::PageEvent event;
    for (int i = 0; i < 200; ++i) {
        measure_input_after(static_cast<double>(i % 5));
        nb::web::wait_for_page(-1);
        samples.push_back((emscripten_get_now() - measure_input_time()) * 1000.0);
        while (nb::web::take_page_event(event)) {
        }
    }
    return figures(samples);
}

}  // namespace

int main() {
    std::string report;
    report += line("zero wait, message to the page's channel", zero_waits(false), "us");
    report += line("zero wait, setTimeout(0) (not used)", zero_waits(true), "us");
    report += line("1 ms wait, timer hands over by message (not used)", one_ms_waits(true), "ms");
    report += line("1 ms wait, resumed in the timer", one_ms_waits(false), "ms");
    report += line("input to program running again", input_wakes(), "us");
    std::fputs(report.c_str(), stdout);
    measure_done(report.c_str());
    return 0;
}
