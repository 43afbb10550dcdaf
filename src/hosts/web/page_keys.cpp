#include "hosts/web/page_keys.hpp"

#include <array>
#include <cstdint>

#include "hosts/common/cp437.hpp"

namespace nb::web {

namespace {

struct NamedKey {
    std::string_view name;  // KeyboardEvent.key
    std::uint8_t code;      // code page 437 code; 0 for an extended key
    std::uint8_t scan;      // scan code of an extended key, else 0
};

// clang-format off
constexpr std::array NAMED_KEYS = {
    //        name            code  scan
    NamedKey{"Enter",         0x0D, 0x00},
    NamedKey{"Backspace",     0x08, 0x00},
    NamedKey{"Tab",           0x09, 0x00},
    NamedKey{"Escape",        0x1B, 0x00},
    NamedKey{"F1",            0x00, 0x3B},
    NamedKey{"F2",            0x00, 0x3C},
    NamedKey{"F3",            0x00, 0x3D},
    NamedKey{"F4",            0x00, 0x3E},
    NamedKey{"F5",            0x00, 0x3F},
    NamedKey{"F6",            0x00, 0x40},
    NamedKey{"F7",            0x00, 0x41},
    NamedKey{"F8",            0x00, 0x42},
    NamedKey{"F9",            0x00, 0x43},
    NamedKey{"F10",           0x00, 0x44},
    NamedKey{"F11",           0x00, 0x85},
    NamedKey{"F12",           0x00, 0x86},
    NamedKey{"Home",          0x00, 0x47},
    NamedKey{"ArrowUp",       0x00, 0x48},
    NamedKey{"PageUp",        0x00, 0x49},
    NamedKey{"ArrowLeft",     0x00, 0x4B},
    NamedKey{"ArrowRight",    0x00, 0x4D},
    NamedKey{"End",           0x00, 0x4F},
    NamedKey{"ArrowDown",     0x00, 0x50},
    NamedKey{"PageDown",      0x00, 0x51},
    NamedKey{"Insert",        0x00, 0x52},
    NamedKey{"Delete",        0x00, 0x53},
};
// clang-format on

}  // namespace

std::optional<pc::KeyEntry> key_entry_for(std::string_view key_name, bool ctrl) {
    for (const NamedKey& k : NAMED_KEYS) {
        if (k.name == key_name) return pc::KeyEntry{k.code, k.scan};
    }
    const std::string code = host::utf8_to_cp437(key_name, '\0');
    if (code.size() != 1 || code[0] == '\0') return std::nullopt;
    auto c = static_cast<std::uint8_t>(code[0]);
    // Ctrl with a letter or one of @ [ \ ] ^ _ gives the control code of its column.
    if (ctrl && ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))) {
        c = static_cast<std::uint8_t>(c & 0x1F);
    }
    return pc::KeyEntry{c, 0};
}

}  // namespace nb::web
