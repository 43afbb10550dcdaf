#include "hosts/web/page_keys.hpp"

#include <array>
#include <cstdint>

#include "text/cp437.hpp"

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

// With Alt, a letter or a digit gives 0 and a scan code: the letter's own key, and for the digits
// of the top row 78h-81h for 1-9 and 82h for 0.
constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::array<std::uint8_t, 26> LETTER_SCANS = {
    //  A     B     C     D     E     F     G     H     I     J     K     L     M
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    //  N     O     P     Q     R     S     T     U     V     W     X     Y     Z
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// clang-format on
constexpr std::uint8_t ALT_DIGIT_1_SCAN = 0x78;
constexpr std::uint8_t ALT_DIGIT_0_SCAN = 0x82;

// KeyboardEvent.code names the physical key, whatever the layout makes of it with Alt.
std::optional<pc::KeyEntry> alt_entry_for(std::string_view code) {
    constexpr std::string_view KEY = "Key";
    constexpr std::string_view DIGIT = "Digit";
    if (code.size() == KEY.size() + 1 && code.starts_with(KEY)) {
        const std::size_t letter = LETTERS.find(code.back());
        if (letter != std::string_view::npos) return pc::KeyEntry{0, LETTER_SCANS[letter]};
    }
    if (code.size() == DIGIT.size() + 1 && code.starts_with(DIGIT)) {
        const char digit = code.back();
        if (digit == '0') return pc::KeyEntry{0, ALT_DIGIT_0_SCAN};
        if (digit >= '1' && digit <= '9') {
            return pc::KeyEntry{0, static_cast<std::uint8_t>(ALT_DIGIT_1_SCAN + (digit - '1'))};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<pc::KeyEntry> key_entry_for(const PageKey& key) {
    if (key.alt) return alt_entry_for(key.code);
    for (const NamedKey& k : NAMED_KEYS) {
        if (k.name == key.key) return pc::KeyEntry{k.code, k.scan};
    }
    const std::string code = host::utf8_to_cp437(key.key, '\0');
    if (code.size() != 1 || code[0] == '\0') return std::nullopt;
    auto c = static_cast<std::uint8_t>(code[0]);
    // Ctrl with a letter or one of @ [ \ ] ^ _ gives the control code of its column.
    if (key.ctrl && ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))) {
        c = static_cast<std::uint8_t>(c & 0x1F);
    }
    return pc::KeyEntry{c, 0};
}

}  // namespace nb::web
