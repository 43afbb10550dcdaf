// The PC speaker as a sound device hears it: a square wave at the speaker's frequency, switched
// at exact sample positions.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace nb::host {

// Peak level of the wave, about 16 dB below full scale: clearly audible, never harsh.
inline constexpr std::int16_t SPEAKER_LEVEL = 5000;

// The number of samples in `us` microseconds at `sample_rate`, rounded to the nearest sample.
// Whole milliseconds at 44100 or 48000 Hz come out exact.
constexpr std::uint64_t samples_in_us(std::uint64_t us, std::uint32_t sample_rate) {
    return (us * sample_rate + 500'000) / 1'000'000;
}

// Speaker changes queued at sample positions and rendered in order. A tone that starts from
// silence starts its wave at the beginning of a high half-period; a change of frequency while
// the speaker sounds keeps the wave's phase, so the only steps in the output are the wave's own
// edges and the half-edges where a tone starts or stops.
class SquareWave {
  public:
    explicit SquareWave(std::uint32_t sample_rate) : sample_rate_(sample_rate) {}

    // Queues a change (hz 0 = off) at a sample position. A position already rendered, or before
    // the last queued change, is moved up to it: changes keep their order.
    void add(std::uint64_t position, std::uint16_t hz);

    // Renders the next samples, from position() on.
    void render(std::span<std::int16_t> out);

    std::uint32_t sample_rate() const { return sample_rate_; }
    // The next sample to be rendered.
    std::uint64_t position() const { return position_; }
    // The position of the last queued change, or position() once every change has been reached.
    std::uint64_t last_position() const {
        return queue_.empty() ? position_ : queue_.back().position;
    }
    // Changes queued that the rendering has not reached yet.
    bool pending() const { return !queue_.empty(); }
    // The frequency once every queued change is reached (0: silent).
    std::uint16_t queued_hz() const { return queue_.empty() ? hz_ : queue_.back().hz; }

  private:
    struct Change {
        std::uint64_t position;
        std::uint16_t hz;
    };

    std::uint32_t sample_rate_;
    std::deque<Change> queue_;
    std::uint64_t position_ = 0;
    std::uint16_t hz_ = 0;
    // The wave's phase in 1/sample_rate_ of a cycle: high in the first half of the cycle.
    std::uint64_t phase_ = 0;
};

}  // namespace nb::host
