/*
 * Turns queued frequency changes into samples: add keeps the queue sorted by position, which lets
 * render look only at its front.
 */
#include "hosts/audio/square_wave.hpp"

#include <algorithm>

namespace nb::host {

void SquareWave::add(std::uint64_t position, std::uint16_t hz) {
    queue_.push_back({std::max(position, last_position()), hz});
}

void SquareWave::render(std::span<std::int16_t> out) {
    for (std::int16_t& sample : out) {
        // Several changes can be due at one position; the last one sets the tone.
        while (!queue_.empty() && queue_.front().position <= position_) {
            const std::uint16_t hz = queue_.front().hz;
            queue_.pop_front();
            if (hz_ == 0 && hz != 0) phase_ = 0;
            hz_ = hz;
        }
        if (hz_ == 0) {
            sample = 0;
        } else {
            // At 48000 Hz, 896 Hz from phase 0 stays high for 27 samples: 26 * 896 = 23296 is
            // below 24000, 27 * 896 is not.
            sample = 2 * phase_ < sample_rate_ ? SPEAKER_LEVEL
                                               : static_cast<std::int16_t>(-SPEAKER_LEVEL);
            phase_ = (phase_ + hz_) % sample_rate_;
        }
        ++position_;
    }
}

}  // namespace nb::host
