// The PC speaker in the page: each change scheduled on the page's audio clock (a square wave
// the page plays), once the player has let the page make sound. Changes before that are not
// played; their time passes all the same.
#pragma once

#include "hosts/web_parts/tone_schedule.hpp"
#include "session/speaker_output.hpp"

namespace nb::web {

class WebSpeaker : public host::SpeakerOutput {
  public:
    void changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) override;
    void finish(std::uint64_t now_us) override;

  private:
    ToneSchedule schedule_;
    std::uint16_t hz_ = 0;  // as last scheduled
};

}  // namespace nb::web
