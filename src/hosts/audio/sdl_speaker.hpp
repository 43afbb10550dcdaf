// The speaker on the player's sound device, through SDL's audio subsystem alone (no window).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "hosts/audio/device_timeline.hpp"
#include "hosts/audio/square_wave.hpp"
#include "session/speaker_output.hpp"

namespace nb::host {

struct SdlLibrary;

class SdlSpeaker final : public SpeakerOutput {
  public:
    // The console's bell as the PC sounded it: its speaker at 896 Hz (the timer's 1193182 Hz
    // divided by 1331) for 31/64 of a second.
    static constexpr std::uint16_t BELL_HZ = 896;
    static constexpr std::uint64_t BELL_US = 484'375;

    // Opens the default sound device, silently: SDL's messages are dropped, its signal handlers
    // stay off (the host owns the signals), and standard error goes to /dev/null from here
    // until the speaker is destroyed (the libraries below SDL write there at any time). Takes
    // as long as the device does (up to about a tenth of a second to fail without one): call
    // it aside, where nothing waits for it (DeviceOpenedAside). nullptr, with the reason in
    // `error`, when no device opens.
    static std::unique_ptr<SdlSpeaker> open(std::string& error);
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    // Changes stamped on monotonic_us()'s clock; now_us on the same clock.
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    // The bell's tone at now_us, placed as a change then would be, beside the speaker's; a bell
    // while one sounds makes it last BELL_US from then.
    void bell(std::uint64_t now_us) override;
    // Turns the speaker off at now_us and returns once the device has taken every sample up to
    // there and the bell's (or after a bounded wait, should the device stall).
    void finish(std::uint64_t now_us) override;

    std::uint32_t sample_rate() const { return wave_.sample_rate(); }
    // The device's own buffer, in samples.
    std::uint32_t buffer_samples() const { return buffer_samples_; }

    // The device's callback: the next samples, 16-bit mono.
    void fill(std::span<std::int16_t> out);

  private:
    SdlSpeaker(std::uint32_t device, std::uint32_t sample_rate, std::uint32_t buffer_samples);

    const SdlLibrary* sdl_ = nullptr;
    std::uint32_t device_ = 0;
    std::uint32_t buffer_samples_;
    bool finished_ = false;
    // Descriptor 2 is silenced from before the audio subsystem starts until it stops.
    bool silenced_ = false;
    // Shared with the callback; the device's lock guards them.
    SquareWave wave_;
    DeviceTimeline timeline_;
    SquareWave bell_;  // rendered in step with wave_, and added to it
};

}  // namespace nb::host
