// A question on the next free line of a window and a one-line answer typed after it.
#pragma once

#include <cstdint>

#include "devices/text.hpp"

namespace nb {

// Shows prompt on the next free line of window n in the current colours and reads an answer
// with echo and Backspace until Enter, Escape or Ctrl-C. The answer holds at most W - 1 - P
// characters (W the interior width, P the prompt's length). Stops the run when P >= W.
void window_prompt(std::int16_t n, const Text& prompt, Text& answer);

}  // namespace nb
