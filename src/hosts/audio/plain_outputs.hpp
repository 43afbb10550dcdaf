// The speaker outputs that need no device of their own: silence, and one output feeding two.
#pragma once

#include <memory>
#include <utility>

#include "session/speaker_output.hpp"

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
    void prepare() override {
        first_->prepare();
        second_->prepare();
    }
    void bell(std::uint64_t now_us) override {
        first_->bell(now_us);
        second_->bell(now_us);
    }
    // The second first: the recording is complete before the device's finish, which may wait
    // for the device (its last sound, an opener that has not come back).
    void finish(std::uint64_t now_us) override {
        second_->finish(now_us);
        first_->finish(now_us);
    }

  private:
    std::unique_ptr<SpeakerOutput> first_;
    std::unique_ptr<SpeakerOutput> second_;
};

}  // namespace nb::host
