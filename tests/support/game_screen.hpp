// A 40-column game screen set up as start-up leaves it, for calling the game's procedures
// directly, and readers of the game screen for tests that play on the script host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hosts/script/script_host.hpp"

namespace nb::test {

// Attribute letters for the game's colours.
const std::map<std::uint8_t, char>& game_legend();

// The script host's PC bound to the console, in the 40 x 25 colour mode, cleared white on
// light grey, with the window lines and the board as at program start.
class GameScreen {
  public:
    GameScreen();
    ~GameScreen();
    host::ScriptHost host;
    pc::VideoAdapter& video() { return host.pc().video(); }
    // The bells rung so far, those the host has not yet taken included.
    unsigned bells() {
        host.pc().stop();
        return host.bells();
    }
};

// The text of a window's interior, one string per interior line (code page 437 as UTF-8).
std::vector<std::string> interior_text(const pc::VideoAdapter& video, int n);

// What the target box shows, and the screen cell (0-based column, row) inside the grid cell
// that shows a number: -1, -1 when no cell shows it.
int shown_target(const pc::VideoAdapter& video);
std::pair<int, int> cell_showing(const pc::VideoAdapter& video, int number);
// The numbers the 16 cells show, in cell order.
std::vector<int> shown_board(const pc::VideoAdapter& video);

// One interior line of a window as a trimmed string.
std::string window_line(const pc::VideoAdapter& video, int n, int line);

}  // namespace nb::test
