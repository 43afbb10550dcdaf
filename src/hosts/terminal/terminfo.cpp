#include "hosts/terminal/terminfo.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hosts/terminal/locale_choice.hpp"
#include "hosts/terminal/multiplexer.hpp"

// term.h names every capability as a macro; these clash with the fields of TermCaps.
#undef bell
#undef cursor_normal
#undef cursor_invisible
#undef clear_screen

namespace nb::host {

namespace {

// Without the padding ("$<5>", "$<2*/>") that slow terminals of old needed: a terminal
// emulator never does, and the host writes the strings itself rather than through tputs.
std::string without_padding(std::string s) {
    for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
        const std::size_t end = s.find('>', at);
        if (end == std::string::npos) break;
        const std::string inside = s.substr(at + 2, end - at - 2);
        if (inside.find_first_not_of("0123456789.*/") != std::string::npos || inside.empty()) {
            at += 2;
            continue;
        }
        s.erase(at, end - at + 1);
    }
    return s;
}

// A string capability, empty when the entry lacks it.
std::string string_cap(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return without_padding(s);
}

// tiparm needs only the string: it works after the entry has been let go of.
std::string with_parameter(const std::string& cap, int n) {
    if (cap.empty()) return {};
    const char* s = tiparm(cap.c_str(), n);
    return s == nullptr ? std::string() : without_padding(s);
}

// The strings of the parameters below this are kept once built.
constexpr std::size_t MOST_KEPT = 256;

// `cap` with parameter `n`, taken from `kept` where it stands there, else built (and kept).
std::string with_parameter_kept(std::vector<std::string>& kept, const std::string& cap, int n) {
    const auto i = static_cast<std::size_t>(n);
    if (i < kept.size() && !kept[i].empty()) return kept[i];
    std::string s = with_parameter(cap, n);
    if (i < MOST_KEPT && !s.empty()) {
        if (kept.size() <= i) kept.resize(i + 1);
        kept[i] = s;
    }
    return s;
}

struct KeyCap {
    const char* name;
    Scan scan;
};
constexpr std::array<KeyCap, 22> KEY_CAPS = {{
    {"kcuu1", Scan::up},    {"kcud1", Scan::down},    {"kcub1", Scan::left},
    {"kcuf1", Scan::right}, {"khome", Scan::home},    {"kend", Scan::end},
    {"kpp", Scan::page_up}, {"knp", Scan::page_down}, {"kich1", Scan::insert},
    {"kdch1", Scan::del},   {"kf1", Scan::f1},        {"kf2", Scan::f2},
    {"kf3", Scan::f3},      {"kf4", Scan::f4},        {"kf5", Scan::f5},
    {"kf6", Scan::f6},      {"kf7", Scan::f7},        {"kf8", Scan::f8},
    {"kf9", Scan::f9},      {"kf10", Scan::f10},      {"kf11", Scan::f11},
    {"kf12", Scan::f12},
}};

}  // namespace

std::string TermCaps::up(int n) const {
    if (n <= 0) return {};
    std::string out = with_parameter_kept(cursor_up_n, cursor_up_by, n);
    if (out.empty()) {
        for (int i = 0; i < n; ++i) out += cursor_up1;
    }
    return out;
}

std::string TermCaps::right(int n) const {
    if (n <= 0) return {};
    std::string out = with_parameter_kept(cursor_right_n, cursor_right_by, n);
    if (out.empty()) {
        for (int i = 0; i < n; ++i) out += cursor_right1;
    }
    return out;
}

std::string TermCaps::move_to(int row, int column) const {
    if (cursor_to_cell.empty()) return {};
    const char* s = tiparm(cursor_to_cell.c_str(), row, column);
    return s == nullptr ? std::string() : without_padding(s);
}

std::string TermCaps::style(const TermStyle& s) const {
    std::string out = sgr0;
    if (s.bold) out += bold;
    if (s.blink) out += blink;
    if (s.reverse) out += reverse;
    out += foreground_of(s.fg);
    out += background_of(s.bg);
    return out;
}

namespace {

// ISO 8613-6 direct colour, as xterm, VTE, kitty, Konsole and tmux take it: 38 (or 48);2;r;g;b.
std::string direct_colour(int selector, int colour) {
    return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string((colour >> 16) & 0xFF) +
           ";" + std::to_string((colour >> 8) & 0xFF) + ";" + std::to_string(colour & 0xFF) + "m";
}

}  // namespace

std::string TermCaps::foreground_of(int colour) const {
    if (colour >= RGB_COLOUR) return direct_colour(38, colour);
    if (colour < 0 || colour >= 256) return {};
    std::string& kept = foreground[static_cast<std::size_t>(colour)];
    if (kept.empty() && colour < colours) kept = with_parameter(foreground_number, colour);
    return kept;
}

std::string TermCaps::background_of(int colour) const {
    if (colour >= RGB_COLOUR) return direct_colour(48, colour);
    if (colour < 0 || colour >= 256) return {};
    std::string& kept = background[static_cast<std::size_t>(colour)];
    if (kept.empty() && colour < colours) kept = with_parameter(background_number, colour);
    return kept;
}

TermCaps load_term_caps(const std::string& term, int fd) {
    TermCaps caps;
    int error = 0;
    // The entry is read for its strings only: no output goes through this terminal. With
    // `error` given, a failure is returned here, never a message and an exit inside curses.
    if (term.empty() || setupterm(term.c_str(), fd, &error) != OK) return caps;
    caps.known = true;
    caps.cursor_to_cell = string_cap("cup");
    caps.cursor_addressing = !caps.cursor_to_cell.empty();
    caps.mouse = !string_cap("kmous").empty();
    caps.foreground_number = string_cap("setaf");
    caps.background_number = string_cap("setab");
    const int entry_colours = caps.foreground_number.empty() ? 0 : tigetnum("colors");
    const char* colorterm = std::getenv("COLORTERM");
    const bool truecolor = colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                                    std::strcmp(colorterm, "24bit") == 0);
    caps.depth = colour_depth_for(entry_colours, truecolor);
    // A direct-colour entry (xterm-direct) takes RGB in setaf: its palette entries are not
    // used.
    caps.colours = entry_colours >= 0x1000000 ? 0 : std::clamp(entry_colours, 0, 256);
    caps.utf8 = locale_is_utf8();
    caps.enter_line_drawing = string_cap("smacs");
    caps.exit_line_drawing = string_cap("rmacs");
    const std::string acsc = string_cap("acsc");
    if (!caps.enter_line_drawing.empty()) {
        for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
            const auto letter = static_cast<unsigned char>(acsc[i]);
            if (letter < caps.acs.size()) caps.acs[letter] = acsc[i + 1];
        }
    }
    // GNU screen (tmux within it aside) leaves its alternate screen off by default, whatever
    // its entry says.
    const bool gnu_screen = innermost_multiplexer() == Multiplexer::gnu_screen;
    caps.alternate_screen = !string_cap("smcup").empty() && !gnu_screen;
    caps.auto_margins = tigetflag("am") > 0;
    caps.eat_newline = tigetflag("xenl") > 0;
    caps.sgr0 = string_cap("sgr0");
    caps.bold = string_cap("bold");
    caps.blink = string_cap("blink");
    caps.reverse = string_cap("rev");
    caps.bell = string_cap("bel");
    caps.cursor_normal = string_cap("cnorm");
    caps.cursor_invisible = string_cap("civis");
    caps.enter_alternate = string_cap("smcup");
    caps.exit_alternate = string_cap("rmcup");
    caps.clear_screen = string_cap("clear");
    caps.enable_line_drawing = string_cap("enacs");
    caps.auto_margins_off = string_cap("rmam");
    caps.auto_margins_on = string_cap("smam");
    caps.cursor_up1 = string_cap("cuu1");
    caps.cursor_right1 = string_cap("cuf1");
    caps.cursor_left1 = string_cap("cub1");
    caps.cursor_up_by = string_cap("cuu");
    caps.cursor_right_by = string_cap("cuf");
    for (const KeyCap& k : KEY_CAPS) {
        std::string bytes = string_cap(k.name);
        if (!bytes.empty()) caps.keys.push_back({std::move(bytes), k.scan});
    }
    del_curterm(cur_term);  // also leaves cur_term empty
    return caps;
}

}  // namespace nb::host
