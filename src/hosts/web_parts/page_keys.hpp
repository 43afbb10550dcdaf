// The page's keys as the PC's keyboard gives them: a KeyboardEvent's key name and physical key,
// with Ctrl or Alt held or not, as a code page 437 code or an extended key (code 0 and its scan
// code).
#pragma once

#include <optional>
#include <string_view>

#include "pc/machine.hpp"

namespace nb::web {

struct PageKey {
    std::string_view key;   // KeyboardEvent.key: "a", "Enter", "F1", ...
    std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "Digit1", ...
    bool ctrl = false;
    bool alt = false;
};

// Nothing for keys the PC's keyboard buffer never sees (Shift alone, Ctrl alone, ...), for
// characters code page 437 lacks, and for Alt with a key that has no Alt code.
std::optional<pc::KeyEntry> key_entry_for(const PageKey& key);

}  // namespace nb::web
