// The speaker outputs that need no device of their own: silence, one output feeding two, and
// one that opens its device when the speaker first changes.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "hosts/common/speaker_output.hpp"

namespace nb::host {

// No sound: the changes are dropped. The program's waits are the host's, so timing is the same.
class SilentOutput final : public SpeakerOutput {
  public:
    void changes(std::span<const pc::SpeakerChange>, std::uint64_t) override {}
    void finish(std::uint64_t) override {}
};

// The same changes to two outputs, the first one first (the sound device, then the recording).
class TeeOutput final : public SpeakerOutput {
  public:
    TeeOutput(std::unique_ptr<SpeakerOutput> first, std::unique_ptr<SpeakerOutput> second)
        : first_(std::move(first)), second_(std::move(second)) {}

    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override {
        first_->changes(changes, now_us);
        second_->changes(changes, now_us);
    }
    void finish(std::uint64_t now_us) override {
        first_->finish(now_us);
        second_->finish(now_us);
    }

  private:
    std::unique_ptr<SpeakerOutput> first_;
    std::unique_ptr<SpeakerOutput> second_;
};

// Opens the device at the speaker's first change: a run that never sounds opens none, and the
// time a device takes to open never delays the program's start. A device that does not open
// leaves the run silent; it is not asked again.
class DeviceOnFirstChange final : public SpeakerOutput {
  public:
    using Opener = std::function<std::unique_ptr<SpeakerOutput>()>;
    explicit DeviceOnFirstChange(Opener open) : open_(std::move(open)) {}

    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override {
        if (!device_) {
            if (changes.empty()) return;
            device_ = open_();
            if (!device_) device_ = std::make_unique<SilentOutput>();
        }
        device_->changes(changes, now_us);
    }
    void finish(std::uint64_t now_us) override {
        if (device_) device_->finish(now_us);
    }

  private:
    Opener open_;
    std::unique_ptr<SpeakerOutput> device_;
};

}  // namespace nb::host
