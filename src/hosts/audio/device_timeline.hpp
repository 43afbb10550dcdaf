// Where on a sound device's stream of samples a speaker change, stamped on the host's monotonic
// clock, is to be played.
#pragma once

#include <cstdint>

namespace nb::host {

// The device takes samples at its own pace, a buffer at a time; the program's changes arrive as
// they happen. The timeline anchors one change at a fixed latency ahead of the device and places
// every later change by its time relative to that anchor, so consecutive notes and gaps keep
// their exact lengths in samples. It anchors afresh only when it must: at the first change, when
// a change would land on samples the device has already taken, and after a long silence (so a
// device clock that runs a little fast or slow never builds up).
class DeviceTimeline {
  public:
    // A silence at least this long lets the timeline anchor afresh.
    static constexpr std::uint64_t REANCHOR_SILENCE_US = 1'000'000;

    // latency_samples: how far ahead of the device a change made now is placed; at least one
    // device buffer plus a margin for the host's lateness.
    DeviceTimeline(std::uint32_t sample_rate, std::uint64_t latency_samples,
                   std::uint64_t start_time_us);

    // The device asks for the samples from `sample` on at `time_us` of the host's clock.
    void device_at(std::uint64_t sample, std::uint64_t time_us);

    // The sample position for a change at `time_us`. frontier: the first sample the device has
    // not taken yet; quiet: no change is waiting to be played and the speaker is off.
    std::uint64_t place(std::uint64_t time_us, std::uint64_t frontier, bool quiet);

    std::uint64_t latency_samples() const { return latency_samples_; }

  private:
    void anchor(std::uint64_t time_us, std::uint64_t frontier);

    std::uint32_t sample_rate_;
    std::uint64_t latency_samples_;
    std::uint64_t device_sample_ = 0;
    std::uint64_t device_time_us_;
    bool anchored_ = false;
    std::uint64_t anchor_us_ = 0;
    std::uint64_t anchor_sample_ = 0;
    std::uint64_t last_change_us_ = 0;
};

}  // namespace nb::host
