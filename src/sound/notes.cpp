#include "sound/notes.hpp"

#include <cmath>
#include <string_view>

#include "devices/console.hpp"

namespace nb {

namespace {

// Twelve slots of two characters, semitone i (c = 1 ... b = 12) at position 2i - 1; a name is
// valid only where it starts a slot.
constexpr std::string_view NOTE_NAMES = "c c#d d#e f f#g g#a a#b ";

// Equal temperament counted in semitones up from the b of octave 1.
constexpr double BASE_HZ = 61.74;
constexpr std::uint16_t GAP_MS = 20;
constexpr double HIGHEST_HZ = 65535;

struct Note {
    const char* name;
    std::int16_t octave;
};

// clang-format off
constexpr Note HIT_FIRST_PHRASE[] = {
    {"c ", 4}, {"e ", 4}, {"g ", 4}, {"a ", 4}, {"a#", 4}, {"a ", 4}, {"g ", 4},
};
constexpr Note HIT_SECOND_PHRASE[] = {
    {"d ", 4}, {"f#", 4}, {"a ", 4}, {"b ", 4}, {"c ", 5}, {"b ", 4}, {"a ", 4},
};
// clang-format on
constexpr std::uint16_t HIT_NOTE_MS = 150;
constexpr std::uint16_t HIT_PAUSE_MS = 200;
constexpr std::uint16_t BUZZ_NOTE_MS = 10;

}  // namespace

double power(double x, double y) {
    return std::exp(std::log(x) * y);
}

void play_note(const Text& name, std::int16_t octave, std::uint16_t duration_ms) {
    const std::size_t found = name.empty() ? std::string_view::npos : NOTE_NAMES.find(name);
    const std::size_t position = found == std::string_view::npos ? 0 : found + 1;
    if (position == 0 || position % 2 == 0) {
        write_text("Playnote: Parameter out ouf range");
        write_line_end();
        halt(0);
    }
    const auto index = static_cast<int>((position + 1) / 2);
    const auto k = static_cast<std::int16_t>((octave - 2) * 12 + index);
    const double ratio = power(2.0, 1.0 / 12.0);
    const double hz = std::trunc(power(ratio, k) * BASE_HZ);
    // A frequency beyond 16 bits (octave 12 and up) is not sounded: a silence of the same length.
    if (hz <= HIGHEST_HZ) tone_on(static_cast<std::uint16_t>(hz));
    wait_ms(duration_ms);
    tone_off();
    wait_ms(GAP_MS);
}

void hit_jingle() {
    for (const Note& note : HIT_FIRST_PHRASE) play_note(note.name, note.octave, HIT_NOTE_MS);
    wait_ms(HIT_PAUSE_MS);
    for (const Note& note : HIT_SECOND_PHRASE) play_note(note.name, note.octave, HIT_NOTE_MS);
}

void miss_buzz() {
    play_note("c", 5, BUZZ_NOTE_MS);
    play_note("c", 4, BUZZ_NOTE_MS);
}

}  // namespace nb
