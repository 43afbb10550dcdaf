// Which terminal multiplexer the program runs in directly: tmux (TMUX set), GNU screen (STY
// set), or either inside the other. Both set their variable for the programs they start and
// leave the other's alone, so with both set the one whose server is the program's nearest
// ancestor is the inner one.
#pragma once

#include <cstdint>
#include <span>

namespace nb::host {

enum class Multiplexer : std::uint8_t { none, tmux, gnu_screen };

// From the values of STY and TMUX (null when unset) and the process ids of the program's
// ancestors, nearest first. STY begins with the screen server's process id ("1234.pts-0.host"),
// TMUX ends with the tmux server's and the session's ("/tmp/tmux-0/default,1234,0"). With both
// set and neither server among the ancestors, screen: ending as on a terminal without an
// alternate screen (the screen cleared, the farewell at its top) is right in tmux too, while
// leaving an alternate screen that screen never entered writes over the last board.
Multiplexer innermost_multiplexer(const char* sty, const char* tmux,
                                  std::span<const long> ancestors);

// The same for this process, from its environment and /proc.
Multiplexer innermost_multiplexer();

}  // namespace nb::host
