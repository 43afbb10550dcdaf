// The sound device, opened on a thread of its own while the game goes on, so that the time a
// device takes to open, or to fail (on a machine without sound SDL's ALSA driver stops only
// once its hotplug thread wakes from a nap of up to 100 ms), never holds up the game's screen
// or its first click, nor its end (a sound server that takes the connection and never answers
// keeps the opener waiting for half a minute).
#pragma once

#include <atomic>
#include <chrono>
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
// is not asked again. finish() waits for the opener for at most FINISH_WAIT (not at all once a
// signal is ending the session), finishes the device and closes it, so nothing of the device's
// lives on after it. An opener that has not come back by then is left: the run was silent, and
// whatever the opener opens later it closes on its own thread. The destructor, without a
// finish, does the same.
class DeviceOpenedAside final : public SpeakerOutput {
  public:
    // Runs on the opener's thread: the device, or nullptr with the reason in `why_not`. It
    // may outlive this object (when left), and then owns everything it uses.
    using Opener = std::function<std::unique_ptr<SpeakerOutput>(std::string& why_not)>;

    explicit DeviceOpenedAside(Opener open);
    ~DeviceOpenedAside() override;
    DeviceOpenedAside(const DeviceOpenedAside&) = delete;
    DeviceOpenedAside& operator=(const DeviceOpenedAside&) = delete;

    void prepare() override { begin(); }
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    // Held while the device opens, as the changes are.
    void bell(std::uint64_t now_us) override;
    void finish(std::uint64_t now_us) override;

    // The opener has come back, with a device or without one.
    bool settled() const;
    // After finish: why no device opened (STILL_OPENING when the opener was left); empty when
    // one did or none was tried (the run never showed the game nor sounded).
    std::string why_not() const;

    // How far back changes held while the device opened are still played, and how many are
    // held at most.
    static constexpr std::uint64_t HELD_FOR_US = 500'000;
    static constexpr std::size_t MOST_HELD = 4096;
    // How long the end waits for an opener that has not come back.
    static constexpr std::chrono::milliseconds FINISH_WAIT{200};
    static constexpr const char* STILL_OPENING = "the sound device was still opening at the end";

    // Whether an opener was left still running, inside the device's library: the process
    // must then end without running its static destructors and exit handlers beside it.
    static bool opener_left() { return opener_left_.load(std::memory_order_acquire); }

    struct Opening;  // what the caller and the opener's thread share

  private:
    void begin();
    // Takes the device or the reason once the opener has come back; whether it has.
    bool take_outcome();
    // Waits up to `wait` for the opener; leaves it if it has not come back by then.
    void settle_or_leave(std::chrono::milliseconds wait);
    void hand_on_held(std::uint64_t now_us);

    std::shared_ptr<Opening> opening_;  // from begin() on
    std::thread opener_;
    bool begun_ = false;
    bool finished_ = false;
    bool taken_ = false;                   // the opener's outcome is here
    bool left_ = false;                    // the opener was left running
    std::vector<pc::SpeakerChange> held_;  // while the opener has not come back
    std::uint64_t held_bell_us_ = 0;       // likewise, the last bell's time (0: none)
    std::unique_ptr<SpeakerOutput> device_;
    std::string why_not_;
    Opener open_;  // until begin() hands it to the opener's thread

    static inline std::atomic<bool> opener_left_{false};
};

}  // namespace nb::host
