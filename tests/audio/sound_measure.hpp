// Reading back what the speaker played and measuring it: stretches of sound, their lengths and
// their frequencies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.hpp"

namespace nb::test {

struct Recording {
    std::uint32_t sample_rate = 0;
    std::vector<std::int16_t> samples;
};

// A 16-bit mono PCM WAV file; an empty recording with `error` set when the file or its header
// is not what it must be.
Recording read_wav(const std::string& path, std::string& error);
// Raw 16-bit samples in the machine's byte order, as SDL's disk driver writes them.
std::vector<std::int16_t> read_raw(const std::string& path);

// A stretch of sound: the speaker's square wave never passes through 0, so a note is a run of
// non-zero samples and a gap a run of zeros.
struct Burst {
    std::size_t start = 0;
    std::size_t length = 0;
    double hz = 0;  // from the wave's sign changes
};
std::vector<Burst> find_bursts(const std::vector<std::int16_t>& samples, std::uint32_t sample_rate);

// A note as it must sound: its frequency, how long it sounds and the silence after it.
struct Note {
    double hz;
    double sound_ms;
    double gap_ms;
};

// A file of this name in the temporary folder, one of this process's own.
std::string temp_path(const std::string& name);

// The hit tune and the miss buzz as the player must hear them.
extern const std::vector<Note> HIT_TUNE;
extern const std::vector<Note> MISS_BUZZ;

// Checks the bursts against the notes, from burst `first` on: each frequency within 1 %, each
// length and each gap within 1 ms. The last note's gap runs to `end` (a sample count) unless
// `end` is 0.
void expect_notes(const std::vector<Burst>& bursts, std::size_t first,
                  const std::vector<Note>& notes, std::uint32_t sample_rate, std::size_t end = 0);

}  // namespace nb::test
