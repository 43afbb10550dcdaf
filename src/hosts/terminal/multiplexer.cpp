#include "hosts/terminal/multiplexer.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::host {

namespace {

std::optional<long> number_at(std::string_view text) {
    long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end == text.data() || n <= 0) return std::nullopt;
    return n;
}

// "1234.pts-0.host": the number before the first dot.
std::optional<long> screen_server(std::string_view sty) {
    return number_at(sty.substr(0, sty.find('.')));
}

// "/tmp/tmux-0/default,1234,0": the number between the last two commas (the socket's path may
// hold commas of its own).
std::optional<long> tmux_server(std::string_view tmux) {
    const std::size_t last = tmux.rfind(',');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::size_t before = tmux.rfind(',', last - 1);
    if (before == std::string_view::npos) return std::nullopt;
    const std::string_view pid = tmux.substr(before + 1, last - before - 1);
    const auto n = number_at(pid);
    if (!n || std::to_string(*n) != pid) return std::nullopt;
    return n;
}

// The parent of process `pid`, from /proc/PID/stat: "pid (name) state ppid ...", where the name
// may hold blanks and parentheses of its own.
std::optional<long> parent_of(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), {});
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 4 >= stat.size()) return std::nullopt;
    const std::string_view after = std::string_view(stat).substr(name_end + 4);  // ") S "
    return number_at(after.substr(0, after.find(' ')));
}

}  // namespace

Multiplexer innermost_multiplexer(const char* sty, const char* tmux,
                                  std::span<const long> ancestors) {
    if (sty == nullptr && tmux == nullptr) return Multiplexer::none;
    if (tmux == nullptr) return Multiplexer::gnu_screen;
    if (sty == nullptr) return Multiplexer::tmux;
    const auto screen_pid = screen_server(sty);
    const auto tmux_pid = tmux_server(tmux);
    for (const long pid : ancestors) {
        if (screen_pid && pid == *screen_pid) return Multiplexer::gnu_screen;
        if (tmux_pid && pid == *tmux_pid) return Multiplexer::tmux;
    }
    return Multiplexer::gnu_screen;
}

Multiplexer innermost_multiplexer() {
    const char* sty = std::getenv("STY");
    const char* tmux = std::getenv("TMUX");
    std::vector<long> ancestors;
    if (sty != nullptr && tmux != nullptr) {
        // Up to the first process (or a chain far longer than any shell's).
        long pid = getppid();
        while (pid > 1 && ancestors.size() < 256) {
            ancestors.push_back(pid);
            const auto parent = parent_of(pid);
            if (!parent) break;
            pid = *parent;
        }
    }
    return innermost_multiplexer(sty, tmux, ancestors);
}

}  // namespace nb::host
