/*
 * Loads recorded sound from disk and turns it into notes that tests can check. Bytes become 16-bit
 * samples through either the strict WAV reader or the raw one, runs of non-zero samples become
 * bursts with a measured frequency, and the bursts are compared with a table of expected notes.
 * Positions and lengths stay in samples until the comparison, so the same sample rate must go to
 * the burst search and to the check.
 */
#include "sound_measure.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace nb::test {

namespace {

// A file that cannot be opened gives an empty vector, which read_wav reports as too short and
// read_raw returns as no samples.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian whatever the machine; the caller must have checked that `at + 3` is inside the
// buffer.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool tag_at(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// Frequency from the sign changes inside a burst: the first to the last change spans a whole
// number of half-periods, so the ragged ends of the burst do not count.
double sign_change_hz(const std::vector<std::int16_t>& s, std::size_t start, std::size_t length,
                      std::uint32_t rate) {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t changes = 0;
    // Starts one sample in, so that `s[i - 1]` never reaches before the burst.
    for (std::size_t i = start + 1; i < start + length; ++i) {
        if ((s[i] > 0) == (s[i - 1] > 0)) continue;
        if (changes == 0) first = i;
        last = i;
        ++changes;
    }
    // One change spans no time, and with none `changes - 1` would wrap.
    if (changes < 2) return 0;
    const double half_periods = static_cast<double>(changes - 1);
    // At 48000 samples a second, changes at 50, 100 and 150 are two half-periods in 100 samples:
    // 480 Hz.
    return half_periods / 2.0 / (static_cast<double>(last - first) / rate);
}

}  // namespace

const std::vector<Note> HIT_TUNE = {
    {261, 150, 20}, {329, 150, 20},  {392, 150, 20}, {440, 150, 20}, {466, 150, 20},
    {440, 150, 20}, {392, 150, 220}, {293, 150, 20}, {370, 150, 20}, {440, 150, 20},
    {493, 150, 20}, {523, 150, 20},  {493, 150, 20}, {440, 150, 20},
};
// At 261 Hz, 10 ms holds only about 2.6 periods, so a frequency taken over the whole burst could
// miss the 1 % tolerance.
const std::vector<Note> MISS_BUZZ = {{523, 10, 20}, {261, 10, 20}};

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("numblitz-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

Recording read_wav(const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> b = read_bytes(path);
    // Keeps every fixed offset below in range and the size subtractions from wrapping.
    if (b.size() < 44) {
        error = "shorter than a WAV header";
        return {};
    }
    if (!tag_at(b, 0, "RIFF") || !tag_at(b, 8, "WAVE") || !tag_at(b, 12, "fmt ") ||
        !tag_at(b, 36, "data")) {
        error = "not a RIFF WAVE file with its format chunk first";
        return {};
    }
    const std::uint32_t data = u32_at(b, 40);
    // With 100 samples the file has 244 bytes, and the two fields must hold 236 and 200.
    if (u32_at(b, 4) != b.size() - 8 || data != b.size() - 44) {
        error = "sizes in the header do not match the file";
        return {};
    }
    const std::uint32_t rate = u32_at(b, 24);
    if (u32_at(b, 16) != 16 || u16_at(b, 20) != 1 || u16_at(b, 22) != 1 || u16_at(b, 34) != 16 ||
        u16_at(b, 32) != 2 || u32_at(b, 28) != rate * 2) {
        error = "not 16-bit mono PCM";
        return {};
    }
    Recording r;
    r.sample_rate = rate;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
        r.samples.push_back(static_cast<std::int16_t>(u16_at(b, at)));
    }
    return r;
}

std::vector<std::int16_t> read_raw(const std::string& path) {
    const std::vector<std::uint8_t> b = read_bytes(path);
    // The division drops an odd last byte, so only whole samples are copied.
    std::vector<std::int16_t> samples(b.size() / 2);
    std::memcpy(samples.data(), b.data(), samples.size() * 2);
    return samples;
}

// Samples 0, 0, 5, -5, 0, 7 give bursts at 2 (length 2) and 5 (length 1). Notes with no zero
// between them would merge into one burst.
std::vector<Burst> find_bursts(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    std::vector<Burst> bursts;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < samples.size() && samples[i] != 0) ++i;
        bursts.push_back({start, i - start, sign_change_hz(samples, start, i - start, rate)});
    }
    return bursts;
}

void expect_notes(const std::vector<Burst>& bursts, std::size_t first,
                  const std::vector<Note>& notes, std::uint32_t rate, std::size_t end) {
    // Guards the indexing below; surplus bursts pass, so a caller wanting an exact count checks it
    // itself.
    ASSERT_GE(bursts.size(), first + notes.size()) << "too few notes";
    const double ms_per_sample = 1000.0 / rate;
    for (std::size_t n = 0; n < notes.size(); ++n) {
        SCOPED_TRACE("note " + std::to_string(n + 1));
        const Burst& b = bursts[first + n];
        const Note& note = notes[n];
        EXPECT_NEAR(b.hz, note.hz, note.hz * 0.01);
        EXPECT_NEAR(static_cast<double>(b.length) * ms_per_sample, note.sound_ms, 1.0);
        const bool last = n + 1 == notes.size();
        if (last && end == 0) continue;
        // The subtraction below is unsigned, so `end` must not lie before the last burst's end. At
        // 48000, a burst at 0 of length 7200 followed by one at 8160 leaves 960 samples, or 20 ms.
        const std::size_t gap_end = last ? end : bursts[first + n + 1].start;
        EXPECT_NEAR(static_cast<double>(gap_end - b.start - b.length) * ms_per_sample, note.gap_ms,
                    1.0);
    }
}

}  // namespace nb::test
