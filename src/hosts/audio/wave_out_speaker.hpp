// The speaker on the player's sound device on Windows, through waveOut (winmm): the same square
// wave and timeline as on Linux, fed to the device a few short buffers ahead by a thread of its
// own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "hosts/audio/device_timeline.hpp"
#include "hosts/audio/square_wave.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

class WaveOutSpeaker final : public SpeakerOutput {
  public:
    static constexpr std::uint32_t SAMPLE_RATE = 48000;
    // Buffers of 10 ms, four of them queued: a note starts some 50 ms after the program's call.
    static constexpr std::uint32_t BUFFER_SAMPLES = 480;
    static constexpr std::size_t BUFFERS = 4;

    // Opens the default sound device (WAVE_MAPPER); nullptr, with the reason in `error`, when
    // none opens.
    static std::unique_ptr<WaveOutSpeaker> open(std::string& error);
    ~WaveOutSpeaker() override;
    WaveOutSpeaker(const WaveOutSpeaker&) = delete;
    WaveOutSpeaker& operator=(const WaveOutSpeaker&) = delete;

    // Changes stamped on monotonic_us()'s clock.
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    // Turns the speaker off at now_us and returns once the device has played every sample up to
    // there (or after a bounded wait, should the device stall).
    void finish(std::uint64_t now_us) override;

    struct Device;  // the waveOut handle, its buffers and its event

  private:
    explicit WaveOutSpeaker(std::unique_ptr<Device> device);
    void feed();  // the feeder thread

    std::unique_ptr<Device> device_;
    std::mutex lock_;  // guards wave_ and timeline_, shared with the feeder
    SquareWave wave_{SAMPLE_RATE};
    DeviceTimeline timeline_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> played_{0};  // samples the device has played out
    bool finished_ = false;
    std::thread feeder_;
};

}  // namespace nb::host
