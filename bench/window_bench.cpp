// The window host's figures: the game in a 1440 x 1080 window on an Xvfb display of its own,
// driven with X pointer events sent through the XTEST extension, measured with the host's
// timing trace and /proc. `bash bench/run` runs this after the terminal's benchmarks;
// BENCHMARKS.md explains the figures.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "window_screen.hpp"
#include "windows/window_table.hpp"
#include "x_display.hpp"

namespace nb::bench {
namespace {

using namespace std::chrono_literals;
using test::Capture;
using test::WindowProgram;
using test::XDisplay;

// Runs the game in a window on a private X display, takes three measurements and prints them as a
// table with goals. The settings pass from the command line to `run`, which starts the display and
// hands it to one function per row, and these start the programs they measure. A setup that fails
// becomes a failed row rather than an abort, so the other rows still run. Times taken here are
// subtracted from times in the game's trace file, so both must be microseconds of the same clock.
struct Settings : Amounts {
    // With these amounts the idle measurement alone sleeps 5 x 8 s = 40 s.
    Settings()
        : Amounts{.clicks = 200, .start_runs = 20, .idle_s = 8, .idle_windows = 5, .seed = 1} {}
};

// X pointer events through XTEST, as a real mouse's reach the server: libX11 and libXtst are
// loaded at run time (xdotool's own libraries), so the benchmark needs no X development files.
class XTest {
  public:
    // Leaves `display_` null when a library, a function or the connection is missing. The methods
    // that send events call through the pointers without a check, so ask `ok` first.
    explicit XTest(const std::string& display) {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (x11_ == nullptr || xtst_ == nullptr) return;
        open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
        motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        // Connects only once all five functions are found, which is why the destructor can call
        // `close_` after testing `display_` alone.
        if (open_ && close_ && flush_ && motion_ && button_) display_ = open_(display.c_str());
    }
    ~XTest() {
        if (display_ != nullptr) close_(display_);
    }
    bool ok() const { return display_ != nullptr; }
    // Takes screen coordinates, not a window's. Xlib only buffers the request, so without the
    // flush the pointer would not move yet.
    void move_to(int x, int y) {
        motion_(display_, 0, x, y, 0);
        flush_(display_);
    }
    // Sends a left press; the monotonic time just before it went to the server.
    std::uint64_t press() {
        // Button 1, down, no delay. The request only enters Xlib's buffer here and leaves with the
        // flush, so reading the clock between the two keeps the cost of building the request out
        // of the click's time.
        button_(display_, 1, 1, 0);
        const std::uint64_t at = now_us();
        flush_(display_);
        return at;
    }
    void release() {
        button_(display_, 1, 0, 0);
        flush_(display_);
    }

    // The reference: how long the X server takes to hand a press to a plain Xlib client that
    // waits for it, a window of its own at the screen's upper left. Milliseconds per click.
    std::vector<double> plain_client_delivery_ms(const std::string& display, int clicks) {
        // Stays empty when a function or the second connection is missing; `click_row` takes an
        // empty result as a failed measurement.
        std::vector<double> ms;
        using Window = unsigned long;
        const auto root = reinterpret_cast<Window (*)(void*)>(dlsym(x11_, "XDefaultRootWindow"));
        const auto create = reinterpret_cast<Window (*)(void*, Window, int, int, unsigned, unsigned,
                                                        unsigned, unsigned long, unsigned long)>(
            dlsym(x11_, "XCreateSimpleWindow"));
        const auto select =
            reinterpret_cast<int (*)(void*, Window, long)>(dlsym(x11_, "XSelectInput"));
        const auto map = reinterpret_cast<int (*)(void*, Window)>(dlsym(x11_, "XMapRaised"));
        const auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XSync"));
        const auto next = reinterpret_cast<int (*)(void*, void*)>(dlsym(x11_, "XNextEvent"));
        const auto destroy =
            reinterpret_cast<int (*)(void*, Window)>(dlsym(x11_, "XDestroyWindow"));
        if (!root || !create || !select || !map || !sync || !next || !destroy) return ms;
        // A second connection, so that the press travels through the server to another client.
        // While the waiter runs, it alone uses `client` and this thread uses only `display_`, so
        // the two threads share no Xlib connection.
        void* client = open_(display.c_str());
        if (client == nullptr) return ms;
        // The X protocol's own values, written out because no X header is included.
        constexpr long BUTTON_PRESS_MASK = 1L << 2;
        constexpr int BUTTON_PRESS = 4;
        const Window w = create(client, root(client), 0, 0, 200, 200, 0, 0, 0);
        select(client, w, BUTTON_PRESS_MASK);
        map(client, w);
        // Waits until the server has handled the creation, the event selection and the mapping; a
        // click sent earlier could find no window.
        sync(client, 0);
        // The centre of the 200 x 200 window at the origin, so the presses land in it.
        move_to(100, 100);
        std::this_thread::sleep_for(100ms);
        // The client waits in a thread of its own, asleep between clicks as the game is.
        std::vector<std::uint64_t> received;
        // Only this thread writes `received`, and it is read only after the join, so it needs no
        // lock.
        std::thread waiter([&] {
            // An XEvent: 24 longs, its type the first int.
            alignas(long) unsigned char event[24 * sizeof(long)];
            // Counts presses only: another event is read and passed over, and the thread ends with
            // the press that makes up `clicks`.
            while (received.size() < static_cast<std::size_t>(clicks)) {
                next(client, event);
                int type = 0;
                std::memcpy(&type, event, sizeof type);
                if (type == BUTTON_PRESS) received.push_back(now_us());
            }
        });
        std::vector<std::uint64_t> sent;
        // A fixed seed repeats the same gaps in each run, and their spread of 20 to 120 ms keeps
        // the clicks from falling in step with anything periodic.
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int> gap_us(20'000, 120'000);
        for (int i = 0; i < clicks; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
            sent.push_back(press());
            // The release is not in the client's event mask, so it does not wake the waiter with
            // an event.
            std::this_thread::sleep_for(5ms);
            release();
        }
        waiter.join();
        // Pairs the n-th press received with the n-th sent. The send time is read before the
        // flush, so the unsigned difference cannot go below zero; 250 us becomes 0.25 ms.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            ms.push_back(static_cast<double>(received[i] - sent[i]) / 1000);
        }
        destroy(client, w);
        sync(client, 0);
        close_(client);
        return ms;
    }

  private:
    // Kept after the constructor because `plain_client_delivery_ms` looks up more functions in it.
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

// Tells a finished picture from a half-drawn one. Sixteen cells, each with a number from 0 to 15
// and none seen twice, must hold every number once; the target and the title must be there too.
bool full_board(const Capture& c) {
    std::vector<bool> seen(16, false);
    for (int cell = 1; cell <= 16; ++cell) {
        const auto n = test::number_in(c, cell);
        if (!n || *n < 0 || *n > 15 || seen[static_cast<std::size_t>(*n)]) return false;
        seen[static_cast<std::size_t>(*n)] = true;
    }
    return test::shown_target(c).has_value() && test::screen_text(c, 1, 1, 8) == "NUMBLITZ";
}

// Captures about every 20 ms until the board is complete and gives that capture back, since
// callers read the window's size and the numbers from it; nothing after 10 s.
std::optional<Capture> wait_for_board(WindowProgram& p, const std::string& window) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
        if (auto c = p.capture(window); c && full_board(*c)) return c;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// The middle of a grid cell's second interior line, in window pixels.
std::pair<int, int> cell_middle(const Capture& c, int cell) {
    const host::Rect place = host::fit_picture(c.width, c.height);
    const int column = test::cell_left(cell) + 1;
    const int row = test::cell_top(cell) + 1;
    // Character cells are 18 x 16 picture pixels, so column 10 has its middle at 10 * 18 + 9 =
    // 189, which is then scaled to the window. Multiplying before dividing keeps the integer
    // rounding below one pixel.
    return {place.x + (column * 18 + 9) * place.width / host::PICTURE_WIDTH,
            place.y + (row * 16 + 8) * place.height / host::PICTURE_HEIGHT};
}

// ---- CPU while a turn waits for a click, beside the floor: a minimal SDL program that updates
// the time box's rectangle as often (bench/window_floor.cpp)

// Where the time box's hundredths stand in a window: its two last cells for a time below 10 s.
host::Rect hundredths_rect(const Capture& c) {
    const host::Rect place = host::fit_picture(c.width, c.height);
    const WindowRec& w = window_rec(WIN_TIME);
    const int column = w.x1 + 2;  // 0-based: "0.02" from the interior's first cell
    const int row = w.y1;
    const int x = place.x + column * 18 * place.width / host::PICTURE_WIDTH;
    const int y = place.y + row * 16 * place.height / host::PICTURE_HEIGHT;
    // The size is the difference of two rounded edges, so the rectangle ends where the next cell
    // begins. At a scale of 7/5, column 3 runs from 75 to 126, 51 pixels, where scaling the 36
    // alone would give 50.
    return {x, y, place.x + (column + 2) * 18 * place.width / host::PICTURE_WIDTH - x,
            place.y + (row + 1) * 16 * place.height / host::PICTURE_HEIGHT - y};
}

// Runs the game and the floor program side by side on one display and reads both over the same
// intervals, so that other load on the machine falls on both.
Row idle_row(const XDisplay& display, const Settings& s) {
    WindowProgram p(display, {"--window", "--no-sound"});
    const auto window = p.wait_for_window(10s);
    std::optional<Capture> board;
    if (window) board = wait_for_board(p, *window);
    if (!board) return {"CPU while a turn waits (window)", "no board", "", false};
    const host::Rect box = hundredths_rect(*board);
    // Gets its window size and rectangle from the captured board, so both programs update the same
    // area.
    WindowProgram floor(
        display,
        {std::to_string(board->width), std::to_string(board->height), std::to_string(box.x),
         std::to_string(box.y), std::to_string(box.width), std::to_string(box.height)},
        {}, NUMBLITZ_WINDOW_FLOOR);
    bool floor_shown = false;
    for (int i = 0; i < 500 && !floor_shown; ++i) {
        const test::CommandResult r =
            display.run({"xdotool", "search", "--name", "^numblitz window floor$"});
        floor_shown = r.ok && !r.out.empty();
        if (!floor_shown) std::this_thread::sleep_for(20ms);
    }
    if (!floor_shown) return {"CPU while a turn waits (window)", "no floor window", "", false};
    // Lets both programs' start-up work die down before the first reading.
    std::this_thread::sleep_for(500ms);
    std::vector<double> shares;
    std::vector<double> floor_shares;
    std::vector<double> x_shares;
    std::vector<double> ratios;
    std::vector<double> wakes;
    std::vector<double> floor_wakes;
    for (int i = 0; i < s.idle_windows; ++i) {
        // The counters only grow, so each figure is the difference of two readings around one
        // sleep.
        const auto a = cpu_ns(p.pid());
        const auto f_a = cpu_ns(floor.pid());
        const auto x_a = cpu_ns(display.pid());
        const auto w_a = voluntary_switches(p.pid());
        const auto fw_a = voluntary_switches(floor.pid());
        const std::uint64_t t0 = now_us();
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(s.idle_s * 1e6)));
        const auto b = cpu_ns(p.pid());
        const auto f_b = cpu_ns(floor.pid());
        const auto x_b = cpu_ns(display.pid());
        const auto w_b = voluntary_switches(p.pid());
        const auto fw_b = voluntary_switches(floor.pid());
        const double wall_us = static_cast<double>(now_us() - t0);
        // One missing reading gives up the whole row; the optionals are dereferenced below.
        if (!a || !b || !f_a || !f_b || !x_a || !x_b || !w_a || !w_b || !fw_a || !fw_b) {
            return {"CPU while a turn waits (window)", "no /proc", "", false};
        }
        // CPU nanoseconds over wall nanoseconds: 80 ms of CPU in 8 s is 1 % of a core.
        shares.push_back((*b - *a) / (wall_us * 1000) * 100);
        floor_shares.push_back((*f_b - *f_a) / (wall_us * 1000) * 100);
        x_shares.push_back((*x_b - *x_a) / (wall_us * 1000) * 100);
        // Divided window by window; the row's ratio is the median of these, not the quotient of
        // the two medians printed beside it.
        ratios.push_back(shares.back() / floor_shares.back());
        wakes.push_back(static_cast<double>(*w_b - *w_a) / (wall_us / 1e6));
        floor_wakes.push_back(static_cast<double>(*fw_b - *fw_a) / (wall_us / 1e6));
    }
    floor.signal(SIGTERM);
    const double share = percentile(shares, 50);
    const double ratio = percentile(ratios, 50);
    std::string each;
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        each += (i == 0 ? "" : ", ") + fixed(ratios[i], 2);
    }
    // Only the ratio decides whether the row passes; the 2 % limit is reported as met or missed in
    // the text.
    return {"CPU while a turn waits, " + std::to_string(board->width) + " x " +
                std::to_string(board->height) + " window",
            "median of " + std::to_string(ratios.size()) + " windows of " + fixed(s.idle_s, 0) +
                " s: " + fixed(share, 2) + " % of a core, " + fixed(percentile(wakes, 50), 0) +
                " voluntary context switches a second; the floor beside it (SDL2, the time "
                "box's hundredths, " +
                std::to_string(box.width) + " x " + std::to_string(box.height) +
                " pixels, updated 50 times a second): " + fixed(percentile(floor_shares, 50), 2) +
                " %, " + fixed(percentile(floor_wakes, 50), 0) + " a second; " + fixed(ratio, 2) +
                " x the floor (each window: " + each +
                "; Xvfb, for both: " + fixed(percentile(x_shares, 50), 2) + " %)",
            "<= 1.3 x the floor; absolute: <= 2 % (" +
                std::string(share <= 2.0 ? "met" : "missed") +
                "; a full redraw at every time-box change: 30-90 %)",
            ratio <= 1.3};
}

// ---- start to the first full frame: from the fork to the moment the session had sent the
// first game screen to the window (the timing trace's "shown" line; SDL's X11 surface update
// waits for the server), with the run's end beside it
Row start_row(const XDisplay& display, const Settings& s) {
    std::vector<double> ms;
    std::vector<double> exit_ms;
    const std::string trace = "/tmp/numblitz-window-bench-start-" + std::to_string(getpid());
    for (int i = 0; i < s.start_runs; ++i) {
        // Read before the program is created, so the fork and the loading count.
        const std::uint64_t t0 = now_us();
        WindowProgram p(display, {"--window", "--no-sound"},
                        {{"NUMBLITZ_END_AT_FIRST_SCREEN", "1"}, {"NUMBLITZ_TIMING_TRACE", trace}},
                        NUMBLITZ_OBSERVED_BINARY);
        // The program ends by itself after its first screen. Waiting for that comes before reading
        // the trace, which is then complete.
        if (p.wait_exit(10s) != 0) return {"start to the first full frame", "failed", "", false};
        exit_ms.push_back(static_cast<double>(now_us() - t0) / 1000);
        std::ifstream in(trace);
        // A later "shown" line replaces an earlier one, so the last in the file counts.
        std::optional<std::uint64_t> shown_us;
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            std::string kind;
            std::uint64_t us = 0;
            if (f >> kind >> us && kind == "shown") shown_us = us;
        }
        if (!shown_us) return {"start to the first full frame", "no shown line", "", false};
        ms.push_back(static_cast<double>(*shown_us - t0) / 1000);
    }
    std::remove(trace.c_str());
    const double median = percentile(ms, 50);
    // The median is held to the goal; the maximum is only shown.
    return {"start to the first full frame in the window",
            "median " + fixed(median, 1) + " ms, max " +
                fixed(*std::max_element(ms.begin(), ms.end()), 1) + " ms (n = " +
                std::to_string(ms.size()) + "); to the process's exit after it: median " +
                fixed(percentile(exit_ms, 50), 1) + " ms",
            "<= 200 ms", median <= 200};
}

// ---- when the program times a click
Row click_row(const XDisplay& display, const Settings& s) {
    // The process id keeps two benchmarks running at once from sharing a trace.
    const std::string trace = "/tmp/numblitz-window-bench-trace-" + std::to_string(getpid());
    WindowProgram p(display, {"--window", "--no-sound"}, {{"NUMBLITZ_TIMING_TRACE", trace}},
                    NUMBLITZ_OBSERVED_BINARY);
    const auto window = p.wait_for_window(10s);
    std::optional<Capture> board;
    if (window) board = wait_for_board(p, *window);
    XTest x(display.name());
    if (!board || !x.ok())
        return {"click timestamp error (window)", "no board or XTEST", "", false};
    // Every click misses (a cell other than the target's): a 60 ms buzz, and the turn goes on.
    const auto target = test::shown_target(*board);
    // The numbers on a full board all differ, so at most one cell matches the target and this ends
    // at 1 or 2.
    int miss = 1;
    while (test::number_in(*board, miss) == target) ++miss;
    const test::CommandResult origin =
        display.run({"xdotool", "getwindowgeometry", "--shell", *window});
    int left = 0;
    int top = 0;
    std::istringstream geometry(origin.out);
    for (std::string line; std::getline(geometry, line);) {
        // The tool prints lines such as "X=240". The origin is needed because `cell_middle` counts
        // from the window's corner and `move_to` from the screen's.
        if (line.rfind("X=", 0) == 0) left = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) top = std::stoi(line.substr(2));
    }
    const auto [cx, cy] = cell_middle(*board, miss);
    x.move_to(left + cx, top + cy);
    std::mt19937_64 rng(s.seed);
    std::uniform_int_distribution<int> gap_us(20'000, 120'000);
    std::vector<std::uint64_t> sent;
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < s.clicks; ++i) {
        // 80 to 180 ms between clicks, longer than the 60 ms buzz of the miss before.
        std::this_thread::sleep_for(std::chrono::microseconds(60'000 + gap_us(rng)));
        sent.push_back(x.press());
        std::this_thread::sleep_for(5ms);
        x.release();
    }
    // Time for the last press to reach the trace before the program is told to stop; its exit is
    // awaited before the file is read.
    std::this_thread::sleep_for(300ms);
    p.signal(SIGTERM);
    p.wait_exit();

    std::vector<double> error_ms;
    std::vector<double> read_ms;
    std::ifstream in(trace);
    std::size_t i = 0;
    for (std::string line; std::getline(in, line) && i < sent.size();) {
        std::istringstream f(line);
        std::string kind;
        std::string clock;
        std::uint64_t clock_us = 0;
        std::uint64_t read_us = 0;
        // The word between the two times is read only to step over it. The n-th press line belongs
        // to the n-th click sent.
        f >> kind >> clock_us >> clock >> read_us;
        if (kind != "press") continue;
        // Converted before subtracting, because the program's time may lie before the send time:
        // 100 us early gives -0.1 ms, where unsigned numbers would wrap round.
        error_ms.push_back((static_cast<double>(clock_us) - static_cast<double>(sent[i])) / 1000);
        read_ms.push_back((static_cast<double>(read_us) - static_cast<double>(sent[i])) / 1000);
        ++i;
    }
    std::remove(trace.c_str());
    // Measured once the game has been stopped, with as many clicks as the game got.
    const std::vector<double> reference = x.plain_client_delivery_ms(display.name(), s.clicks);
    const double floor_ms = percentile(reference, 50);
    std::vector<double> abs_ms;
    // Early and late count alike, so they cannot cancel out in the median.
    for (const double e : error_ms) abs_ms.push_back(std::fabs(e));
    const double median = percentile(abs_ms, 50);
    const double p99 = percentile(abs_ms, 99);
    const std::size_t lost = sent.size() - error_ms.size();
    std::string measured =
        "median " + fixed(median, 3) + " ms, p99 " + fixed(p99, 3) +
        " ms from the XTEST press; less the X server's own delivery to a plain Xlib client (" +
        fixed(floor_ms, 3) + " ms median): " + fixed(median - floor_ms, 3) +
        " ms (event taken from SDL's queue " + fixed(percentile(read_ms, 50), 3) +
        " ms after it was sent, median; n = " + std::to_string(error_ms.size());
    if (lost > 0) measured += ", " + std::to_string(lost) + " lost";
    measured += ")";
    // A median of 0.45 ms over a floor of 0.30 ms is 0.15 ms beyond it and passes, but a single
    // lost click or an empty reference fails the row.
    return {"click timestamp error (window, XTEST clicks)", measured,
            "median <= 0.2 ms beyond the X server's delivery",
            lost == 0 && !reference.empty() && median - floor_ms <= 0.2};
}

int run(const Settings& s) {
    const XDisplay display(1920, 1200);
    if (!display.started()) {
        std::fprintf(stderr, "window_bench: %s\n", display.error().c_str());
        return 1;
    }
    // A braced list is evaluated from left to right, so the measurements run one after another and
    // do not disturb each other.
    const std::vector<Row> rows = {idle_row(display, s), start_row(display, s),
                                   click_row(display, s)};
    std::printf("\nThe window (Xvfb 1920 x 1200, the default 1440 x 1080 window):\n\n");
    print_table(rows, "goal");
    return std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.pass; }) ? 0 : 1;
}

}  // namespace
}  // namespace nb::bench

// Exits with 0 when all goals are met, 1 when one is missed or the display did not start, and 2
// when the options do not parse.
int main(int argc, char** argv) {
    nb::bench::Settings s;
    nb::bench::Options options("numblitz_window_bench");
    options.add(s);
    if (!options.parse(argc, argv)) return 2;
    return nb::bench::run(s);
}
