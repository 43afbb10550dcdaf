// Notes by name and octave on the PC speaker, and the game's two tunes.
#pragma once

#include <cstdint>

#include "devices/text.hpp"

namespace nb {

// Sounds a note for duration_ms, then 20 ms of silence. name is a lower-case note name with
// sharps ("c", "c#", ... "b", naturals optionally padded with a blank); octave 4 holds the
// a of 440 Hz. An unknown name stops the run.
void play_note(const Text& name, std::int16_t octave, std::uint16_t duration_ms);

// x to the power y as exp(ln(x) * y), for x > 0.
double power(double x, double y);

// The tune after a correct click (2580 ms) and the buzz after a wrong one (60 ms).
void hit_jingle();
void miss_buzz();

}  // namespace nb
