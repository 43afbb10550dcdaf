#include "hosts/audio/device_timeline.hpp"

#include <algorithm>

#include "hosts/audio/square_wave.hpp"

namespace nb::host {

DeviceTimeline::DeviceTimeline(std::uint32_t sample_rate, std::uint64_t latency_samples,
                               std::uint64_t start_time_us)
    : sample_rate_(sample_rate),
      latency_samples_(latency_samples),
      device_time_us_(start_time_us) {}

void DeviceTimeline::device_at(std::uint64_t sample, std::uint64_t time_us) {
    device_sample_ = sample;
    device_time_us_ = time_us;
}

void DeviceTimeline::anchor(std::uint64_t time_us, std::uint64_t frontier) {
    // Where the device stands at time_us, from its last request, plus the latency.
    std::uint64_t at = device_sample_ + latency_samples_;
    if (time_us >= device_time_us_) {
        at += samples_in_us(time_us - device_time_us_, sample_rate_);
    } else {
        at -= std::min(at, samples_in_us(device_time_us_ - time_us, sample_rate_));
    }
    anchored_ = true;
    anchor_us_ = time_us;
    anchor_sample_ = std::max(at, frontier);
}

std::uint64_t DeviceTimeline::place(std::uint64_t time_us, std::uint64_t frontier, bool quiet) {
    // Changes keep their order even if a stamp were to run backwards.
    if (anchored_) time_us = std::max(time_us, last_change_us_);
    if (!anchored_ || (quiet && time_us - last_change_us_ >= REANCHOR_SILENCE_US)) {
        anchor(time_us, frontier);
    }
    std::uint64_t position = anchor_sample_ + samples_in_us(time_us - anchor_us_, sample_rate_);
    if (position < frontier) {
        // The device has already played past it (the host fell behind): from here on the
        // timeline runs late rather than cut what is still to come.
        anchor(time_us, frontier);
        position = anchor_sample_;
    }
    last_change_us_ = time_us;
    return position;
}

}  // namespace nb::host
