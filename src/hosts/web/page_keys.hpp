// The page's keys as the PC's keyboard gives them: a KeyboardEvent's key name, with Ctrl held
// or not, as a code page 437 code or an extended key (code 0 and its scan code).
#pragma once

#include <optional>
#include <string_view>

#include "pc/machine.hpp"

namespace nb::web {

// Nothing for keys the PC's keyboard buffer never sees (Shift alone, Ctrl alone, ...), and for
// characters code page 437 lacks.
std::optional<pc::KeyEntry> key_entry_for(std::string_view key_name, bool ctrl);

}  // namespace nb::web
