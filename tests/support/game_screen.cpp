/*
 * Sets up a game screen on a scripted PC and reads back what the game drew there. The readers
 * build on each other: interior_text turns a window's cells into UTF-8 lines, window_line trims
 * one of them, and the target and board readers parse that as a number. Window bounds come from
 * the game's own window table, so the windows must be set up before a read.
 */
#include "support/game_screen.hpp"

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "game/chance.hpp"
#include "game/turns.hpp"
#include "text/cp437.hpp"
#include "windows/window_table.hpp"

namespace nb::test {

// A yellow cell's letter is its background digit: 0x3E has background 3 and shows as '3'.
const std::map<std::uint8_t, char>& game_legend() {
    static const std::map<std::uint8_t, char> legend{
        {0x7F, 'w'},  // white on light grey: ground and frames
        {0x74, 'r'},  // red on light grey: labels
        {0x79, 't'},  // light blue on light grey: title
        {0x0C, 'T'},  // light red on black: target
        {0x0E, '0'}, {0x1E, '1'}, {0x2E, '2'}, {0x3E, '3'},  // yellow on the cell backgrounds
        {0x4E, '4'}, {0x5E, '5'}, {0x6E, '6'}, {0x7E, '7'},
    };
    return legend;
}

GameScreen::GameScreen() {
    bind_machine(host.pc());
    console_start();
    reset_game_state();
    set_random_source(nullptr);
    set_text_mode(1);
    colors_board();
    clear_window();
}

// The random source and game state live outside this object, so they are reset here to keep one
// test's settings from reaching the next.
GameScreen::~GameScreen() {
    set_random_source(nullptr);
    reset_game_state();
}

std::vector<std::string> interior_text(const pc::VideoAdapter& video, int n) {
    const WindowRec& w = window_rec(static_cast<std::int16_t>(n));
    std::vector<std::string> lines;
    // The bounds are 1-based and include the frame, while cell() counts from 0: x1 = 1 and x2 = 6
    // read columns 1 to 4, the screen's 2 to 5.
    for (int row = w.y1; row <= w.y2 - 2; ++row) {
        std::string line;
        for (int column = w.x1; column <= w.x2 - 2; ++column) {
            host::append_utf8(line, host::cp437_to_unicode(video.cell(column, row).ch));
        }
        lines.push_back(line);
    }
    return lines;
}

// Lines count from 1; at() throws for one outside the window, and a blank line gives "".
std::string window_line(const pc::VideoAdapter& video, int n, int line) {
    std::string text = interior_text(video, n).at(static_cast<std::size_t>(line - 1));
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

namespace {

// The digit check covers the whole text because stoi alone would read "12a" as 12.
int number_or_minus_one(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(text);
}

}  // namespace

int shown_target(const pc::VideoAdapter& video) {
    return number_or_minus_one(window_line(video, WIN_TARGET, 2));
}

std::vector<int> shown_board(const pc::VideoAdapter& video) {
    std::vector<int> numbers;
    for (int i = 1; i <= 16; ++i) numbers.push_back(number_or_minus_one(window_line(video, i, 2)));
    return numbers;
}

// The lowest-numbered cell wins among duplicates. Pass 0 or more, since -1 would match a cell
// without a number.
std::pair<int, int> cell_showing(const pc::VideoAdapter& video, int number) {
    for (int i = 1; i <= 16; ++i) {
        if (number_or_minus_one(window_line(video, i, 2)) == number) {
            const WindowRec& w = window_rec(static_cast<std::int16_t>(i));
            return {w.x1 + 1, w.y1 + 1};  // second interior column, second interior line
        }
    }
    return {-1, -1};
}

}  // namespace nb::test
