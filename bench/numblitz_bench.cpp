// The benchmarks: the game in a pseudo-terminal under libvterm, driven as a player would drive
// it, measured with the host's timing trace, /proc and callgrind, each figure beside its
// reference or goal. `bash bench/run` builds this and runs it; BENCHMARKS.md explains the figures.
#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "game_picture.hpp"
#include "pty_terminal.hpp"

namespace nb::bench {
namespace {

// The locale a player's terminal has: UTF-8, so the picture is drawn with its box-drawing and
// block characters, not the ASCII stand-ins of other locales.
constexpr const char* PLAYER_LOCALE = "C.UTF-8";

using test::cell_left;
using test::cell_top;
using test::number;
using test::number_in;
using test::pc_text;
using test::PtyTerminal;
using test::shown_target;

void sleep_until_us(std::uint64_t at_us) {
    const timespec t{static_cast<time_t>(at_us / 1'000'000),
                     static_cast<long>(at_us % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Takes the program's output until `at_us`.
void pump_until(PtyTerminal& t, std::uint64_t at_us) {
    t.wait_for([&] { return now_us() >= at_us; }, std::chrono::hours(1));
}

struct Settings : Amounts {
    Settings()
        : Amounts{.clicks = 1000, .start_runs = 20, .idle_s = 8.0, .idle_windows = 5, .seed = 0} {}
    std::string numblitz = NUMBLITZ_BINARY;
    // The same game with the benchmarks' observer of the session: the timing trace and knobs.
    std::string observed = NUMBLITZ_OBSERVED_BINARY;
    std::string reference = NUMBLITZ_CURSES_REFERENCE;
    std::string floor = NUMBLITZ_WAKE_FLOOR;
    std::string valgrind = "/usr/bin/valgrind";
    int hits = 3;                // of the clicks, this many on the target
    int sound_start_pairs = 90;  // starts with sound on and no device, each beside one without
    std::string click_samples;   // a file for each click's error and the floor's beside it
    std::vector<std::string> game_args = {"--no-sound"};  // --sound: as a player starts it
    std::vector<int> figures;  // the figures to measure (--figures=2,3); none: every one
    bool wants(int figure) const {
        return figures.empty() ||
               std::find(figures.begin(), figures.end(), figure) != figures.end();
    }
};

// ---- the game screen: the 40-column picture on an 80 x 24 terminal, two columns to a cell

// A box on the right, by its interior's screen row (1-based): 12 time, 16 best, 20 question.
std::string box(const PtyTerminal& t, int row) {
    return pc_text(t, 30, row - 1, 9);
}

// The cell that shows the target, once all 16 cells and the target box show their numbers;
// 0 before that.
int target_cell(const PtyTerminal& t) {
    const auto want = shown_target(t);
    if (!want) return 0;
    std::vector<bool> seen(16, false);
    int found = 0;
    for (int cell = 1; cell <= 16; ++cell) {
        const auto n = number_in(t, cell);
        if (!n || *n < 0 || *n > 15 || seen[static_cast<std::size_t>(*n)]) return 0;
        seen[static_cast<std::size_t>(*n)] = true;
        if (*n == *want) found = cell;
    }
    return found;
}

// The whole game screen: title, the 16 cells, the target box.
bool full_game_screen(const PtyTerminal& t) {
    return target_cell(t) != 0 && t.row_text(1).find("NUMBLITZ") != std::string::npos;
}

void click_cell(PtyTerminal& t, int cell) {
    t.click((cell_left(cell) + 1) * 2 + 1, cell_top(cell) + 1);
}

// ---- the host's timing trace

struct TraceLine {
    std::string kind;  // press or flush
    std::uint64_t clock_us = 0;
    int clock_cs = 0;  // time of day in hundredths
    std::uint64_t read_us = 0;
};

int hundredths_of_day(const std::string& text) {
    unsigned h = 0, m = 0, s = 0, cs = 0;
    if (std::sscanf(text.c_str(), "%u:%u:%u.%u", &h, &m, &s, &cs) != 4) return -1;
    return static_cast<int>(((h * 60 + m) * 60 + s) * 100 + cs);
}

// The complete lines a program has appended to a file since the last call.
class AppendedLines {
  public:
    explicit AppendedLines(std::string path) : path_(std::move(path)) {}
    std::vector<std::string> take() {
        std::vector<std::string> out;
        std::ifstream in(path_, std::ios::binary);
        if (!in) return out;
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // not finished yet
            offset_ += line.size() + 1;
            out.push_back(line);
        }
        return out;
    }

  private:
    std::string path_;
    std::size_t offset_ = 0;
};

class TraceReader {
  public:
    explicit TraceReader(std::string path) : lines_(std::move(path)) {}
    // The lines written since the last call.
    std::vector<TraceLine> take() {
        std::vector<TraceLine> out;
        for (const std::string& line : lines_.take()) {
            std::istringstream fields(line);
            TraceLine l;
            std::string clock;
            fields >> l.kind >> l.clock_us >> clock;
            if (l.kind == "press") fields >> l.read_us;
            l.clock_cs = hundredths_of_day(clock);
            out.push_back(l);
        }
        return out;
    }

  private:
    AppendedLines lines_;
};

// ---- statistics

// A process that keeps one core busy while it lives.
class BusyCore {
  public:
    BusyCore() {
        pid_ = fork();
        if (pid_ == 0) {
            volatile std::uint64_t spin = 0;
            for (;;) spin = spin + 1;
        }
    }
    ~BusyCore() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

  private:
    pid_t pid_ = -1;
};

std::string temp_dir() {
    std::string pattern = "/tmp/numblitz-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

// ---- the floor: a minimal program that waits for the terminal as the game does

// bench/wake_floor.cpp in a pseudo-terminal of its own, with its trace of what it read; `odd`:
// waking at the odd hundredths, halfway between the game's wake-ups.
class WakeFloor {
  public:
    WakeFloor(const Settings& s, const std::string& trace_path, bool odd = false)
        : terminal_(80, 24), trace_(trace_path) {
        std::vector<std::string> arguments = {trace_path};
        if (odd) arguments.emplace_back("odd");
        terminal_.start_program(s.floor, arguments);
    }
    ~WakeFloor() {
        terminal_.send("q");
        terminal_.wait_exit(std::chrono::seconds(3));
    }
    WakeFloor(const WakeFloor&) = delete;
    WakeFloor& operator=(const WakeFloor&) = delete;

    PtyTerminal& terminal() { return terminal_; }
    pid_t pid() const { return terminal_.pid(); }

    // The clock reading on waking to the first read at or after `written_us`; nothing when none
    // came within the timeout.
    std::optional<std::uint64_t> woke_after(std::uint64_t written_us) {
        std::optional<std::uint64_t> woke;
        terminal_.wait_for(
            [&] {
                take_lines();
                for (const std::uint64_t w : reads_) {
                    if (w >= written_us) woke = w;
                }
                return woke.has_value();
            },
            std::chrono::seconds(3));
        reads_.clear();
        return woke;
    }

  private:
    void take_lines() {
        for (const std::string& line : trace_.take()) {
            std::istringstream fields(line);
            std::string kind;
            std::uint64_t woke = 0;
            if (fields >> kind >> woke && kind == "read") reads_.push_back(woke);
        }
    }

    PtyTerminal terminal_;
    AppendedLines trace_;
    std::vector<std::uint64_t> reads_;
};

// ---- figure 1: when the program times a click

struct ClickResult {
    std::vector<double> error_ms;  // clock reading before the mouse read that saw it - write
    std::vector<double> read_ms;   // bytes read by the host - write
    std::vector<double> floor_ms;  // the floor's clock reading on waking - write
    int lost = 0;                  // clicks the trace never showed
    int floor_lost = 0;            // clicks the floor never read
    int hits = 0;
    int best_right = 0;  // hits after which the best-time box showed the traced turn length
    std::string best_note;
};

ClickResult run_clicks(const Settings& s, const std::string& dir, std::mt19937_64& rng, bool busy) {
    constexpr std::uint64_t BUZZ_US = 60'000 + 3'000;  // the buzz's two notes and gaps, a margin
    std::optional<BusyCore> core;
    if (busy) core.emplace();
    const std::string trace_path = dir + (busy ? "/trace-busy" : "/trace-idle");
    PtyTerminal t(80, 24);
    t.start_program(s.observed, s.game_args,
                    {{"NUMBLITZ_TIMING_TRACE", trace_path}, {"LANG", PLAYER_LOCALE}});
    TraceReader trace(trace_path);
    // The same clicks, one after each of the game's, on the floor's terminal.
    WakeFloor floor(s, trace_path + "-floor");
    ClickResult r;
    if (!t.wait_for([&] { return full_game_screen(t); })) {
        std::fprintf(stderr, "no game screen:%s", t.screen_text().c_str());
        r.lost = s.clicks;
        return r;
    }
    // Two whole rounds of the program's 20 ms rhythm: every moment of it equally likely.
    std::uniform_int_distribution<std::uint64_t> gap_us(20'000, 60'000);
    std::uniform_int_distribution<int> other(1, 15);
    const int hit_every = s.hits > 0 ? std::max(1, s.clicks / s.hits) : s.clicks + 1;
    int turn_start_cs = -1;
    int best_cs = -1;
    std::uint64_t ready_us = now_us();
    // Waits until `at`, taking the game's output meanwhile, as a random moment comes.
    const auto sleep_to = [&](std::uint64_t at) {
        pump_until(t, at - std::min<std::uint64_t>(at, 3'000));
        sleep_until_us(at);
    };
    const auto floor_click = [&] {
        sleep_to(now_us() + gap_us(rng));
        const std::uint64_t written = now_us();
        floor.terminal().click(10, 5);
        if (const auto woke = floor.woke_after(written)) {
            r.floor_ms.push_back((static_cast<double>(*woke) - static_cast<double>(written)) /
                                 1000.0);
        } else {
            ++r.floor_lost;
        }
    };
    for (int i = 0; i < s.clicks; ++i) {
        for (const TraceLine& l : trace.take()) {
            if (l.kind == "flush") turn_start_cs = l.clock_cs;
        }
        const int target = target_cell(t);
        const bool hit = (i + 1) % hit_every == 0;
        int cell = target;
        if (!hit) {
            cell = other(rng);
            if (cell >= target) ++cell;
        }
        // A random moment, without regard to the program's own rhythm.
        sleep_to(ready_us + gap_us(rng));
        const std::uint64_t written = now_us();
        click_cell(t, cell);

        std::optional<TraceLine> press;
        t.wait_for(
            [&] {
                for (const TraceLine& l : trace.take()) {
                    if (l.kind == "flush") turn_start_cs = l.clock_cs;
                    if (l.kind == "press" && l.read_us >= written && !press) press = l;
                }
                return press.has_value();
            },
            std::chrono::seconds(3));
        if (!press) {
            ++r.lost;
            floor_click();
            ready_us = now_us();
            continue;
        }
        const auto signed_ms = [&](std::uint64_t a) {
            return (static_cast<double>(a) - static_cast<double>(written)) / 1000.0;
        };
        r.error_ms.push_back(signed_ms(press->clock_us));
        r.read_ms.push_back(signed_ms(press->read_us));
        if (!hit) {
            // The floor's click comes while the game buzzes; the game's next one after that.
            ready_us = now_us() + BUZZ_US;
            floor_click();
            ready_us = std::max(ready_us, now_us());
            continue;
        }
        // The hit tune, then the question.
        ++r.hits;
        const bool asked = t.wait_for([&] { return box(t, 20).find("y/n?") != std::string::npos; },
                                      std::chrono::seconds(10));
        const int length_cs = (press->clock_cs - turn_start_cs + 8'640'000) % 8'640'000;
        best_cs = best_cs < 0 ? length_cs : std::min(best_cs, length_cs);
        const auto shown = number(box(t, 16));
        const std::string shown_text = box(t, 16);
        const double shown_value = shown ? std::stod(shown_text) : -1;
        const int shown_cs = static_cast<int>(std::lround(shown_value * 100));
        if (asked && turn_start_cs >= 0 && shown_cs == best_cs) {
            ++r.best_right;
        } else {
            r.best_note += " shown " + shown_text + ", traced " + fixed(best_cs / 100.0, 2) + ";";
        }
        t.send("y\r");
        t.wait_for([&] { return box(t, 20).find("y/n?") == std::string::npos; });
        t.wait_for([&] { return full_game_screen(t); });
        floor_click();
        ready_us = now_us();
    }
    t.send("\x1b");
    t.wait_exit(std::chrono::seconds(3));
    return r;
}

// ---- figures 2 and 3: a turn that waits for a click

struct IdleResult {
    bool ok = false;
    double cpu_fraction = 0;
    double wakes_per_s = 0;  // voluntary context switches of all its threads, per second
    double floor_cpu_fraction = 0;
    double floor_wakes_per_s = 0;
    // Each window's, and the median ratio of the game's to the floor's.
    std::vector<double> cpu_fractions;
    std::vector<double> floor_cpu_fractions;
    std::vector<double> ratios;
    double ratio = 0;
    double bytes_per_s = 0;
    int box_changes = 0;
    std::uint64_t window_bytes = 0;
    std::uint64_t first_screen_bytes = 0;
};

// The game's turn waiting for a click, and the floor waiting beside it through the same
// window of time, `windows` times one after the other. Each window has a game and a floor of its
// own, started for it: where the scheduler puts a process, and where its memory lies, stays with
// it for its life and moves its CPU time by a tenth or more either way, so windows of one pair
// would all share one draw of that. The floor wakes at the odd hundredths, halfway between the
// game's wake-ups: the two never wake at the same moment.
IdleResult run_idle(const Settings& s, const std::string& dir, bool poll_wait, int windows) {
    std::map<std::string, std::string> env = {{"LANG", PLAYER_LOCALE}};
    if (!poll_wait) env["NUMBLITZ_POLL_WAIT"] = "off";
    IdleResult r;
    double all_s = 0;
    std::vector<double> wakes;
    std::vector<double> floor_wakes;
    for (int w = 0; w < windows; ++w) {
        PtyTerminal t(80, 24);
        t.start_program(poll_wait ? s.numblitz : s.observed, s.game_args, env);
        WakeFloor floor(s, dir + "/idle-floor", true);
        PtyTerminal& floor_terminal = floor.terminal();
        if (!t.wait_for([&] { return full_game_screen(t); })) return r;
        if (w == 0) r.first_screen_bytes = t.output_bytes();
        // Both terminals take their program's output as it comes, as a terminal does.
        const auto take_both_until = [&](std::uint64_t end, const std::function<void()>& seen) {
            while (now_us() < end) {
                std::array<pollfd, 2> fds = {
                    {{t.output_fd(), POLLIN, 0}, {floor_terminal.output_fd(), POLLIN, 0}}};
                poll(fds.data(), fds.size(), 5);
                t.show_output(t.read_output());
                floor_terminal.show_output(floor_terminal.read_output());
                seen();
            }
        };
        // Both settle first: the game's first pass of the turn, the floor's start.
        take_both_until(now_us() + 500'000, [] {});
        std::string shown = box(t, 12);
        const auto cpu0 = cpu_ns(t.pid());
        const auto wakes0 = voluntary_switches(t.pid());
        const auto floor_cpu0 = cpu_ns(floor.pid());
        const auto floor_wakes0 = voluntary_switches(floor.pid());
        const std::uint64_t wall0 = now_us();
        const std::uint64_t bytes0 = t.output_bytes();
        take_both_until(wall0 + static_cast<std::uint64_t>(s.idle_s * 1e6), [&] {
            const std::string now_shown = box(t, 12);
            if (now_shown != shown) {
                shown = now_shown;
                ++r.box_changes;
            }
        });
        const auto cpu1 = cpu_ns(t.pid());
        const auto wakes1 = voluntary_switches(t.pid());
        const auto floor_cpu1 = cpu_ns(floor.pid());
        const auto floor_wakes1 = voluntary_switches(floor.pid());
        const std::uint64_t wall1 = now_us();
        r.window_bytes += t.output_bytes() - bytes0;
        const double wall_s = static_cast<double>(wall1 - wall0) / 1e6;
        all_s += wall_s;
        if (!cpu0 || !cpu1 || !floor_cpu0 || !floor_cpu1) return r;
        const double game = (*cpu1 - *cpu0) / 1e9 / wall_s;
        const double least = (*floor_cpu1 - *floor_cpu0) / 1e9 / wall_s;
        r.cpu_fractions.push_back(game);
        r.floor_cpu_fractions.push_back(least);
        r.ratios.push_back(game / least);
        if (wakes0 && wakes1) wakes.push_back(static_cast<double>(*wakes1 - *wakes0) / wall_s);
        if (floor_wakes0 && floor_wakes1) {
            floor_wakes.push_back(static_cast<double>(*floor_wakes1 - *floor_wakes0) / wall_s);
        }
        t.send("\x1b");
        t.wait_exit(std::chrono::seconds(3));
    }
    r.cpu_fraction = percentile(r.cpu_fractions, 50);
    r.floor_cpu_fraction = percentile(r.floor_cpu_fractions, 50);
    r.ratio = percentile(r.ratios, 50);
    r.wakes_per_s = percentile(wakes, 50);
    r.floor_wakes_per_s = percentile(floor_wakes, 50);
    r.bytes_per_s = static_cast<double>(r.window_bytes) / all_s;
    r.ok = true;
    return r;
}

// ---- figure 4: start-up

struct StartResult {
    std::vector<double> game_ms;
    std::vector<double> reference_ms;
};

// The environment that leaves the sound libraries no device on any machine: ALSA's default
// names a card that is not there, and no sound server answers.
const std::map<std::string, std::string>& no_sound_device() {
    static const std::map<std::string, std::string> env = {
        {"LANG", PLAYER_LOCALE},
        {"ALSA_CARD", "numblitz-bench-no-card"},
        {"PULSE_SERVER", "unix:/nonexistent/numblitz-bench"},
        {"PIPEWIRE_REMOTE", "numblitz-bench-no-server"},
        {"JACK_NO_START_SERVER", "1"}};
    return env;
}

// The processors the benchmark may use, to put each of two programs started together on one of
// its own (they inherit it at fork) and the benchmark on a third while it takes their output;
// left to the scheduler, two starts sometimes shared a processor and took turns.
class Processors {
  public:
    Processors() {
        CPU_ZERO(&all_);
        if (sched_getaffinity(0, sizeof all_, &all_) != 0) return;
        for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &all_)) cpus_.push_back(c);
        }
    }
    // Before the k-th program (0 or 1) is started.
    void for_program(std::size_t k) const {
        if (cpus_.size() >= 2) pin_to(cpus_[cpus_.size() - 1 - k]);
    }
    // Once both have started.
    void for_benchmark() const {
        if (cpus_.size() >= 3) {
            pin_to(cpus_[cpus_.size() - 3]);
        } else {
            release();
        }
    }
    void release() const { sched_setaffinity(0, sizeof all_, &all_); }

  private:
    static void pin_to(std::size_t cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    cpu_set_t all_;
    std::vector<std::size_t> cpus_;
};

// A run from the start to the full game screen, a moment of play (a wrong cell's buzz; the
// sound device, if any, opens meanwhile), and Escape; with all it wrote and what the terminal's
// normal screen showed afterwards (digits as '#': the farewell's date and elapsed time differ
// from run to run).
struct StartAndLeave {
    bool reference = false;  // the curses reference: timed to its end
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    PtyTerminal terminal{80, 24};
    std::uint64_t started_us = 0;
    std::optional<double> start_ms;
    std::string bytes;
    std::vector<std::string> after;
};

// Takes the output of every run until `done` holds for each, or the timeout; `on_done` once
// for each run as it does, with the time its output was taken (before any of it was shown, so
// that one run's picture is not counted in the other's time).
void pump_runs(std::vector<StartAndLeave*>& runs, const std::function<bool(StartAndLeave&)>& done,
               const std::function<void(StartAndLeave&, std::uint64_t)>& on_done,
               std::chrono::milliseconds timeout) {
    std::vector<bool> finished(runs.size(), false);
    const std::uint64_t give_up = now_us() + static_cast<std::uint64_t>(timeout.count()) * 1000;
    for (;;) {
        std::vector<pollfd> fds;
        for (StartAndLeave* r : runs) fds.push_back({r->terminal.output_fd(), POLLIN, 0});
        poll(fds.data(), fds.size(), 5);
        std::vector<std::string> taken;
        std::vector<std::uint64_t> taken_us;
        for (StartAndLeave* r : runs) {
            taken_us.push_back(now_us());
            taken.push_back(r->terminal.read_output());
        }
        bool all = true;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i]->bytes += taken[i];
            runs[i]->terminal.show_output(taken[i]);
            if (!finished[i] && done(*runs[i])) {
                finished[i] = true;
                on_done(*runs[i], taken_us[i]);
            }
            all = all && finished[i];
        }
        if (all || now_us() >= give_up) return;
    }
}

// The game's start, timed when the benchmark took the output that completed its first game
// screen (before libvterm parsed it), made at the same moment as a run of the curses reference,
// timed to its end; the one forked first takes turns.
StartResult run_starts(const Settings& s) {
    StartResult r;
    const Processors processors;
    for (int i = 0; i < s.start_runs; ++i) {
        StartAndLeave game;
        game.args = s.game_args;
        game.env = {{"LANG", PLAYER_LOCALE}};
        StartAndLeave reference;
        reference.reference = true;
        std::vector<StartAndLeave*> runs = {&game, &reference};
        if (i % 2 == 1) std::swap(runs[0], runs[1]);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            processors.for_program(k);
            runs[k]->started_us = now_us();
            runs[k]->terminal.start_program(runs[k]->reference ? s.reference : s.numblitz,
                                            runs[k]->args, runs[k]->env);
        }
        processors.for_benchmark();
        pump_runs(
            runs,
            [](StartAndLeave& run) {
                return run.reference ? run.terminal.exited() : full_game_screen(run.terminal);
            },
            [](StartAndLeave& run, std::uint64_t taken_us) {
                run.start_ms = static_cast<double>(taken_us - run.started_us) / 1000.0;
            },
            std::chrono::seconds(10));
        processors.release();
        if (game.start_ms) r.game_ms.push_back(*game.start_ms);
        if (reference.start_ms && reference.terminal.wait_exit(std::chrono::seconds(1)) == 0) {
            r.reference_ms.push_back(*reference.start_ms);
        }
    }
    return r;
}

struct SoundStartResult {
    std::vector<double> quiet_ms;       // --no-sound, every start
    std::vector<double> sound_ms;       // sound on, no device, every start
    std::vector<double> difference_ms;  // each pair's: sound on less --no-sound
    int pairs = 0;
    int clean = 0;  // sound starts that left the terminal as the --no-sound start beside it did
    std::string note;
};

// Start-up with sound on and no sound device against --no-sound: each pair started at the same
// moment (the two programs on two processors of their own, the one forked first taking turns),
// so that both see the machine as it is then.
SoundStartResult run_sound_starts(const Settings& s) {
    SoundStartResult r;
    const Processors processors;
    // One pair; the difference of their starts (sound less quiet), if both showed the game.
    const auto pair = [&](bool quiet_first) -> std::optional<double> {
        StartAndLeave quiet;
        quiet.args = {"--no-sound"};
        quiet.env = {{"LANG", PLAYER_LOCALE}};
        StartAndLeave sound;
        sound.env = no_sound_device();
        std::vector<StartAndLeave*> runs = {&quiet, &sound};
        if (!quiet_first) std::swap(runs[0], runs[1]);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            processors.for_program(k);
            runs[k]->started_us = now_us();
            runs[k]->terminal.start_program(s.numblitz, runs[k]->args, runs[k]->env);
        }
        processors.for_benchmark();
        pump_runs(
            runs, [](StartAndLeave& run) { return full_game_screen(run.terminal); },
            [](StartAndLeave& run, std::uint64_t taken_us) {
                run.start_ms = static_cast<double>(taken_us - run.started_us) / 1000.0;
            },
            std::chrono::seconds(10));
        for (StartAndLeave* run : runs) {
            if (const int target = target_cell(run->terminal); target != 0) {
                click_cell(run->terminal, target % 16 + 1);
            }
        }
        const std::uint64_t until = now_us() + 300'000;
        pump_runs(
            runs, [until](StartAndLeave&) { return now_us() >= until; },
            [](StartAndLeave&, std::uint64_t) {}, std::chrono::seconds(1));
        for (StartAndLeave* run : runs) run->terminal.send("\x1b");
        pump_runs(
            runs, [](StartAndLeave& run) { return run.terminal.exited(); },
            [](StartAndLeave&, std::uint64_t) {}, std::chrono::seconds(5));
        processors.release();
        for (StartAndLeave* run : runs) {
            for (int row = 0; row < run->terminal.rows(); ++row) {
                std::string text = run->terminal.row_text(row);
                for (char& c : text) {
                    if (c >= '0' && c <= '9') c = '#';
                }
                run->after.push_back(text);
            }
        }
        ++r.pairs;
        const int quiet_exit = quiet.terminal.wait_exit(std::chrono::seconds(1));
        const int sound_exit = sound.terminal.wait_exit(std::chrono::seconds(1));
        const bool library_text = sound.bytes.find("ALSA") != std::string::npos ||
                                  sound.bytes.find("alsa") != std::string::npos;
        if (sound.after == quiet.after && sound_exit == quiet_exit && !library_text) {
            ++r.clean;
        } else if (r.note.empty()) {
            r.note = "; pair " + std::to_string(r.pairs) + " showed" +
                     (library_text ? " a sound library's text," : "") + " exit " +
                     std::to_string(sound_exit) + " against " + std::to_string(quiet_exit);
        }
        if (!quiet.start_ms || !sound.start_ms) {
            r.note += "; a start showed no game screen";
            return std::nullopt;
        }
        r.quiet_ms.push_back(*quiet.start_ms);
        r.sound_ms.push_back(*sound.start_ms);
        return *sound.start_ms - *quiet.start_ms;
    };
    for (int i = 0; i < s.sound_start_pairs; ++i) {
        if (const auto d = pair(i % 2 == 0)) r.difference_ms.push_back(*d);
    }
    return r;
}

// Instructions executed under callgrind, from its output file's summary line.
std::optional<std::uint64_t> callgrind_count(const Settings& s, const std::string& dir,
                                             const std::string& name, const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             const std::map<std::string, std::string>& env) {
    const std::string out = dir + "/callgrind." + name;
    std::vector<std::string> args = {"--tool=callgrind", "--callgrind-out-file=" + out,
                                     "--log-file=" + out + ".log", program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    PtyTerminal t(80, 24);
    std::map<std::string, std::string> with_locale = env;
    with_locale.emplace("LANG", PLAYER_LOCALE);
    t.start_program(s.valgrind, args, with_locale);
    if (t.wait_exit(std::chrono::seconds(120)) != 0) return std::nullopt;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("summary:", 0) == 0) return std::stoull(line.substr(8));
    }
    return std::nullopt;
}

// ---- the table

// What a waiting turn may cost beyond a program that wakes as often and writes as much: the game
// also reads the clock, formats and draws the time box and composes its change.
constexpr double CPU_FLOOR_RATIO = 1.3;

// How far the clicks' p99 may lie beyond the floor's, measured beside it click for click: 1.2 x,
// or more where the machine's own spread gives a program as good as its floor more in one run
// of a thousand (BENCHMARKS.md says how it was chosen).
constexpr double CLICK_P99_FLOOR_RATIO = 1.2;

// What a figure of pairs reaches by chance when the two of each pair are alike (a program as
// good as its floor, sound on costing nothing): each pair is then as likely either way round,
// so each draw swaps each pair or not, at random, and takes `figure` of the two sides; the q-th
// percentile of `draws` such figures.
double by_chance(
    const std::vector<double>& first, const std::vector<double>& second,
    const std::function<double(const std::vector<double>&, const std::vector<double>&)>& figure,
    double q, int draws) {
    if (first.size() != second.size() || first.empty()) return NAN;
    std::mt19937_64 rng(1);
    std::vector<double> figures;
    std::vector<double> a(first.size());
    std::vector<double> b(first.size());
    for (int d = 0; d < draws; ++d) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            const bool swap = (rng() & 1) != 0;
            a[i] = swap ? second[i] : first[i];
            b[i] = swap ? first[i] : second[i];
        }
        figures.push_back(figure(a, b));
    }
    return percentile(figures, q);
}

// A run's figures judged against what chance gives them: the percentile of the drawn figures
// that one run in a thousand reaches.
constexpr double BY_CHANCE_PERCENTILE = 99.9;
constexpr int BY_CHANCE_DRAWS = 10'000;

std::vector<double> absolute(const std::vector<double>& v) {
    std::vector<double> out;
    for (const double x : v) out.push_back(std::fabs(x));
    return out;
}

Row click_row(const std::string& figure, const ClickResult& c) {
    const auto a = absolute(c.error_ms);
    const double median = percentile(a, 50);
    const double p99 = percentile(a, 99);
    const double max = a.empty() ? NAN : *std::max_element(a.begin(), a.end());
    const auto f = absolute(c.floor_ms);
    const double floor_median = percentile(f, 50);
    const double floor_p99 = percentile(f, 99);
    const auto [lo, hi] =
        c.error_ms.empty()
            ? std::pair<double, double>{NAN, NAN}
            : std::pair<double, double>{*std::min_element(c.error_ms.begin(), c.error_ms.end()),
                                        *std::max_element(c.error_ms.begin(), c.error_ms.end())};
    std::string measured = "median " + fixed(median, 3) + " ms, p99 " + fixed(p99, 3) +
                           " ms, max " + fixed(max, 3) + " ms (signed " + fixed(lo, 3) + " to " +
                           fixed(hi, 3) + "; bytes read after " +
                           fixed(percentile(c.read_ms, 50), 3) +
                           " ms median; n = " + std::to_string(c.error_ms.size());
    if (c.lost > 0) measured += ", " + std::to_string(c.lost) + " lost";
    measured += "); floor median " + fixed(floor_median, 3) + " ms, p99 " + fixed(floor_p99, 3) +
                " ms (n = " + std::to_string(c.floor_ms.size());
    if (c.floor_lost > 0) measured += ", " + std::to_string(c.floor_lost) + " lost";
    measured += "): p99 " + fixed(p99 / floor_p99, 2) + " x the floor's, median " +
                fixed(median - floor_median, 3) + " ms beyond it";
    const bool absolute_met = median <= 0.2 && p99 <= 1.0;
    return {figure, measured,
            "median <= the floor's + 0.1 ms (the p99: below); absolute: median <= 0.2 ms, p99 "
            "<= 1 ms (" +
                std::string(absolute_met ? "met" : "missed") + "; the PC: +-50 ms, 18.2 Hz tick)",
            c.lost == 0 && c.floor_lost == 0 && median <= floor_median + 0.1};
}

// The p99 over both sessions' clicks, each pair of them (the game's, the floor's after it) kept
// together: a few clicks in a thousand wait milliseconds for a processor on a loaded machine,
// and a p99 rests on the clicks beyond it.
Row click_p99_row(const ClickResult& idle, const ClickResult& busy) {
    std::vector<double> game = absolute(idle.error_ms);
    std::vector<double> floor = absolute(idle.floor_ms);
    const std::vector<double> busy_game = absolute(busy.error_ms);
    const std::vector<double> busy_floor = absolute(busy.floor_ms);
    game.insert(game.end(), busy_game.begin(), busy_game.end());
    floor.insert(floor.end(), busy_floor.begin(), busy_floor.end());
    const double p99 = percentile(game, 99);
    const double floor_p99 = percentile(floor, 99);
    const double chance = by_chance(
        game, floor,
        [](const std::vector<double>& a, const std::vector<double>& b) {
            return percentile(a, 99) / percentile(b, 99);
        },
        BY_CHANCE_PERCENTILE, BY_CHANCE_DRAWS);
    const double allowed = std::max(CLICK_P99_FLOOR_RATIO, chance);
    return {"1. click p99, both sessions",
            "p99 " + fixed(p99, 3) + " ms, the floor's " + fixed(floor_p99, 3) + " ms (n = " +
                std::to_string(game.size()) + "): " + fixed(p99 / floor_p99, 2) + " x the floor's",
            "<= " + fixed(allowed, 2) + " x the floor's (" + fixed(CLICK_P99_FLOOR_RATIO, 1) +
                ", or what a program as good as the floor reaches in 1 of 1000 such runs: " +
                fixed(chance, 2) + ")",
            game.size() == floor.size() && p99 <= allowed * floor_p99};
}

void add_click_rows(const Settings& s, const std::string& dir, std::mt19937_64& rng,
                    std::vector<Row>& rows) {
    std::fprintf(stderr, "clicks, idle machine ...\n");
    const ClickResult idle = run_clicks(s, dir, rng, false);
    std::fprintf(stderr, "clicks, another core busy ...\n");
    const ClickResult busy = run_clicks(s, dir, rng, true);
    if (!s.click_samples.empty()) {
        // One line a click: the session, the game's error and the floor's after it, in ms.
        std::ofstream out(s.click_samples, std::ios::app);
        for (const auto& [name, c] : {std::pair{"idle", &idle}, std::pair{"busy", &busy}}) {
            for (std::size_t i = 0; i < c->error_ms.size() && i < c->floor_ms.size(); ++i) {
                out << name << ' ' << c->error_ms[i] << ' ' << c->floor_ms[i] << '\n';
            }
        }
    }
    rows.push_back(click_row("1. click timestamp error", idle));
    rows.push_back(click_row("1. same, another core busy", busy));
    rows.push_back(click_p99_row(idle, busy));
    const int hits = idle.hits + busy.hits;
    const int right = idle.best_right + busy.best_right;
    rows.push_back({"1. best time shown = traced turn length",
                    std::to_string(right) + " of " + std::to_string(hits) + " hits" +
                        idle.best_note + busy.best_note,
                    "all hits, to the hundredth", hits > 0 && right == hits});
}

void add_waiting_rows(const Settings& s, const std::string& dir, std::vector<Row>& rows) {
    std::fprintf(stderr, "a turn waiting for a click ...\n");
    const IdleResult waiting = run_idle(s, dir, true, s.idle_windows);
    const IdleResult spinning = run_idle(s, dir, false, 1);
    std::string each;
    for (std::size_t i = 0; i < waiting.ratios.size(); ++i) {
        each += (i == 0 ? "" : ", ") + fixed(waiting.ratios[i], 2);
    }
    rows.push_back(
        {"2. CPU while a turn waits, (user + system) / wall",
         "median of " + std::to_string(waiting.ratios.size()) + " windows of " +
             fixed(s.idle_s, 0) + " s: " + fixed(waiting.cpu_fraction * 100, 2) +
             " % of one core, waking " + fixed(waiting.wakes_per_s, 0) +
             " times a second; the floor beside it: " + fixed(waiting.floor_cpu_fraction * 100, 2) +
             " %, waking " + fixed(waiting.floor_wakes_per_s, 0) +
             " times a second and writing 4 bytes each time; " + fixed(waiting.ratio, 2) +
             " x the floor (each window: " + each + ")",
         "<= " + fixed(CPU_FLOOR_RATIO, 1) + " x the floor; absolute: <= 1 % (" +
             (waiting.cpu_fraction <= 0.01 ? "met" : "missed") +
             "); polling without a wait: " + fixed(spinning.cpu_fraction * 100, 1) + " %",
         waiting.ok && waiting.ratio <= CPU_FLOOR_RATIO});
    const double per_update = waiting.box_changes > 0
                                  ? static_cast<double>(waiting.window_bytes) / waiting.box_changes
                                  : NAN;
    const double ratio = per_update / static_cast<double>(waiting.first_screen_bytes);
    rows.push_back({"3. terminal output while only the time box runs",
                    fixed(waiting.bytes_per_s, 0) + " B/s (" + std::to_string(waiting.box_changes) +
                        " updates seen in " + fixed(s.idle_s * s.idle_windows, 1) + " s)",
                    "<= 2048 B/s", waiting.ok && waiting.bytes_per_s <= 2048});
    rows.push_back({"3. one update / first full screen",
                    fixed(per_update, 1) + " B / " + std::to_string(waiting.first_screen_bytes) +
                        " B = " + fixed(ratio * 100, 2) + " %",
                    "a small fraction (<= 2 %)", waiting.ok && ratio <= 0.02});
}

void add_start_rows(const Settings& s, const std::string& dir, std::vector<Row>& rows) {
    std::fprintf(stderr, "start-up ...\n");
    const StartResult starts = run_starts(s);
    const double game_ms = percentile(starts.game_ms, 50);
    const double reference_ms = percentile(starts.reference_ms, 50);
    rows.push_back(
        {"4. start-up to the full game screen, median of " + std::to_string(s.start_runs),
         fixed(game_ms, 2) + " ms (" + std::to_string(starts.game_ms.size()) +
             " runs) = " + fixed(game_ms / reference_ms, 2) + " x the reference",
         "<= 3 x curses initscr + refresh + endwin: " + fixed(reference_ms, 2) + " ms",
         static_cast<int>(starts.game_ms.size()) == s.start_runs && game_ms <= 3 * reference_ms});

    std::fprintf(stderr, "start-up with sound on and no sound device ...\n");
    const SoundStartResult sound = run_sound_starts(s);
    const auto largest = [](const std::vector<double>& v) {
        double most = 0;
        for (const double x : v) most = std::max(most, std::fabs(x));
        return most;
    };
    const double sound_median = percentile(sound.difference_ms, 50);
    const double sound_p90 = percentile(sound.difference_ms, 90);
    // Two starts of one program started together differ by up to 2 ms now and then; where the
    // machine spreads them wider, the p90 that sound on costing nothing reaches by chance: each
    // difference as likely either sign.
    std::vector<double> negated;
    for (const double d : sound.difference_ms) negated.push_back(-d);
    const double p90_chance = by_chance(
        sound.difference_ms, negated,
        [](const std::vector<double>& a, const std::vector<double>&) { return percentile(a, 90); },
        BY_CHANCE_PERCENTILE, BY_CHANCE_DRAWS);
    const double p90_allowed = std::max(2.0, p90_chance);
    rows.push_back(
        {"4. start-up with sound on and no sound device, " + std::to_string(s.sound_start_pairs) +
             " starts, each started together with one with --no-sound",
         "sound on less --no-sound: median " + fixed(sound_median, 2) + " ms, p90 " +
             fixed(sound_p90, 2) + " ms (p10 " + fixed(percentile(sound.difference_ms, 10), 2) +
             ", largest either way " + fixed(largest(sound.difference_ms), 2) +
             "; n = " + std::to_string(sound.difference_ms.size()) + "); absolute: median " +
             fixed(percentile(sound.sound_ms, 50), 2) + " ms (p90 " +
             fixed(percentile(sound.sound_ms, 90), 2) + ") against " +
             fixed(percentile(sound.quiet_ms, 50), 2) + " ms (p90 " +
             fixed(percentile(sound.quiet_ms, 90), 2) + "); the terminal as without sound in " +
             std::to_string(sound.clean) + " of " + std::to_string(sound.pairs) + sound.note,
         "difference: median <= 1 ms, p90 <= " + fixed(p90_allowed, 2) +
             " ms (2, or what sound on costing nothing reaches in 1 of 1000 such runs: " +
             fixed(p90_chance, 2) + "); nothing on the terminal beyond the game's own output",
         sound_median <= 1.0 && sound_p90 <= p90_allowed && sound.clean == sound.pairs &&
             static_cast<int>(sound.difference_ms.size()) == s.sound_start_pairs});

    std::fprintf(stderr, "callgrind ...\n");
    const std::map<std::string, std::string> at_first = {{"NUMBLITZ_END_AT_FIRST_SCREEN", "1"}};
    const auto first = callgrind_count(s, dir, "game1", s.observed, s.game_args, at_first);
    const auto second = callgrind_count(s, dir, "game2", s.observed, s.game_args, at_first);
    const auto reference = callgrind_count(s, dir, "reference", s.reference, {}, {});
    if (first && second && reference) {
        const double spread =
            std::fabs(static_cast<double>(*first) - static_cast<double>(*second)) /
            static_cast<double>(*first);
        rows.push_back(
            {"4. instructions to the full game screen (callgrind)",
             std::to_string(*first) + " (a second run: " + std::to_string(*second) + ", " +
                 fixed(spread * 100, 3) + " % apart) = " +
                 fixed(static_cast<double>(*first) / static_cast<double>(*reference), 2) +
                 " x the reference",
             "curses initscr + refresh + endwin: " + std::to_string(*reference) +
                 "; runs within 1 %",
             spread <= 0.01});
    } else {
        rows.push_back({"4. instructions to the full game screen (callgrind)", "no count",
                        "valgrind at " + s.valgrind, false});
    }
}

int run(const Settings& s) {
    const std::string dir = temp_dir();
    std::mt19937_64 rng(s.seed != 0 ? s.seed : now_us());
    std::vector<Row> rows;

    if (s.wants(1)) add_click_rows(s, dir, rng, rows);
    if (s.wants(2) || s.wants(3)) add_waiting_rows(s, dir, rows);
    if (s.wants(4)) add_start_rows(s, dir, rows);

    print_table(rows, "reference / goal");
    std::string command = "rm -rf " + dir;
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    return std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.pass; }) ? 0 : 1;
}

}  // namespace
}  // namespace nb::bench

int main(int argc, char** argv) {
    nb::bench::Settings s;
    nb::bench::Options options("numblitz_bench");
    options.add("--numblitz", s.numblitz);
    options.add("--observed", s.observed);
    options.add("--valgrind", s.valgrind);
    options.add(s);
    options.add("--hits", s.hits);
    options.add("--sound-start-pairs", s.sound_start_pairs);
    options.add("--figures", s.figures);
    options.add("--click-samples", s.click_samples);
    options.flag("--sound", [&] { s.game_args.clear(); });
    if (!options.parse(argc, argv)) return 2;
    return nb::bench::run(s);
}
