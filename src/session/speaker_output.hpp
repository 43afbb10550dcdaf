// Where the PC speaker's sound goes: a sound device, a recording, or nowhere. A host hands on
// the speaker's changes each time the machine syncs with it.
#pragma once

#include <cstdint>
#include <span>

#include "pc/machine.hpp"

namespace nb::host {

class SpeakerOutput {
  public:
    virtual ~SpeakerOutput() = default;
    // The speaker's changes since the last call, oldest first, each stamped on the host's
    // monotonic clock (µs); now_us is that clock's reading at the call.
    virtual void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) = 0;
    // A hint: the game's screen is up and its first notes may come soon. An output that needs
    // time to get ready (a sound device opening) begins now, without making the caller wait.
    virtual void prepare() {}
    // The console's bell at now_us, for a front end whose screen has no bell of its own (the
    // window): a tone beside the speaker's on an output with a sound device. A recording leaves
    // it out: it holds the program's speaker only, the same on every front end.
    virtual void bell(std::uint64_t /*now_us*/) {}
    // The run is over at now_us: the speaker falls silent; a recording is completed.
    virtual void finish(std::uint64_t now_us) = 0;
};

}  // namespace nb::host
