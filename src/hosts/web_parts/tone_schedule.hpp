// Where on the page's audio clock a speaker change, stamped on the session's monotonic clock, is
// to be played.
#pragma once

#include <cstdint>

namespace nb::web {

// The audio clock (AudioContext.currentTime) runs on its own; the program's changes come as it
// plays. The schedule maps the session's clock onto the audio clock with one offset: a change
// made now is played a fixed lead ahead, and every later change at the same offset, so notes
// and gaps keep their exact lengths. The offset is taken afresh only in silence, after a pause
// long enough that no tune is cut apart (a clock that runs a little fast or slow never builds
// up), and when a change would land on audio time already past (the page was held up): from
// there on the sound runs late rather than losing what is still to come.
class ToneSchedule {
  public:
    static constexpr std::uint64_t LEAD_US = 50'000;
    static constexpr std::uint64_t REANCHOR_SILENCE_US = 500'000;

    // The audio time (s) for a change to hz at change_us, the audio clock reading audio_now_s at
    // now_us of the session's clock.
    double place(std::uint64_t change_us, std::uint16_t hz, double audio_now_s,
                 std::uint64_t now_us);

  private:
    void anchor(double audio_now_s, std::uint64_t now_us, std::uint64_t change_us);

    bool anchored_ = false;
    // Audio time = (session µs - base_us_) / 1e6 + base_audio_s_; whole µs keep the sums exact.
    std::uint64_t base_us_ = 0;
    double base_audio_s_ = 0;
    std::uint64_t last_change_us_ = 0;
    bool sounding_ = false;
};

}  // namespace nb::web
