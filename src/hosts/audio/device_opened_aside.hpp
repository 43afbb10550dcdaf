// The sound device, opened on a thread of its own while the game goes on, so that the time a
// device takes to open, or to fail (on a machine without sound SDL's ALSA driver stops only
// once its hotplug thread wakes from a nap of up to 100 ms), never holds up the game's screen
// or its first click.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "session/speaker_output.hpp"

namespace nb::host {

// Opens the device once, aside, at the first prepare() (the session's hint that the game's
// screen is up) or, without one, at the first change. Until the opener has come back, changes
// are held; once it has, those of the last HELD_FOR_US go to the device first (a report's beep
// just before the program ends is heard; a device that opened seconds late plays no stale
// tune), then every change as it comes. A device that does not open leaves the run silent and
// is not asked again. finish() waits for the opener, finishes the device and closes it, so nothing
// of the device's lives on after it; the destructor, too, waits for the opener.
class DeviceOpenedAside final : public SpeakerOutput {
  public:
    // Runs on the opener's thread: the device, or nullptr with the reason in `why_not`.
    using Opener = std::function<std::unique_ptr<SpeakerOutput>(std::string& why_not)>;

    explicit DeviceOpenedAside(Opener open) : open_(std::move(open)) {}
    ~DeviceOpenedAside() override;
    DeviceOpenedAside(const DeviceOpenedAside&) = delete;
    DeviceOpenedAside& operator=(const DeviceOpenedAside&) = delete;

    void prepare() override { begin(); }
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    // Held while the device opens, as the changes are.
    void bell(std::uint64_t now_us) override;
    void finish(std::uint64_t now_us) override;

    // The opener has come back, with a device or without one.
    bool settled() const { return settled_.load(std::memory_order_acquire); }
    // Once settled (after finish, say): why no device opened; empty when one did or none was
    // tried (the run never showed the game nor sounded).
    std::string why_not() const { return settled() ? why_not_ : std::string(); }

    // How far back changes held while the device opened are still played, and how many are
    // held at most.
    static constexpr std::uint64_t HELD_FOR_US = 500'000;
    static constexpr std::size_t MOST_HELD = 4096;

  private:
    void begin();
    void open_aside();
    void hand_on_held(std::uint64_t now_us);

    Opener open_;
    std::thread opener_;
    bool begun_ = false;
    bool finished_ = false;
    std::vector<pc::SpeakerChange> held_;  // while the opener has not come back
    std::uint64_t held_bell_us_ = 0;       // likewise, the last bell's time (0: none)
    // Written by the opener before it settles; read by the caller only once settled.
    std::unique_ptr<SpeakerOutput> device_;
    std::string why_not_;
    std::atomic<bool> settled_{false};
};

}  // namespace nb::host
