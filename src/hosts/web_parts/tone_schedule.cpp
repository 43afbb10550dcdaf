#include "hosts/web_parts/tone_schedule.hpp"

#include <algorithm>

namespace nb::web {

namespace {

double seconds(std::int64_t us) {
    return static_cast<double>(us) / 1e6;
}

}  // namespace

void ToneSchedule::anchor(double audio_now_s, std::uint64_t now_us, std::uint64_t change_us) {
    // A change made now plays LEAD_US from now; one stamped earlier (handed on late) keeps its
    // distance to it, but never lands before now.
    const std::uint64_t late_us = now_us > change_us ? std::min(now_us - change_us, LEAD_US) : 0;
    anchored_ = true;
    base_us_ = change_us;
    base_audio_s_ = audio_now_s + seconds(static_cast<std::int64_t>(LEAD_US - late_us));
    if (change_us > now_us) base_audio_s_ += seconds(static_cast<std::int64_t>(change_us - now_us));
}

double ToneSchedule::place(std::uint64_t change_us, std::uint16_t hz, double audio_now_s,
                           std::uint64_t now_us) {
    // Changes keep their order even if a stamp were to run backwards.
    if (anchored_) change_us = std::max(change_us, last_change_us_);
    if (!anchored_ || (!sounding_ && change_us - last_change_us_ >= REANCHOR_SILENCE_US)) {
        anchor(audio_now_s, now_us, change_us);
    }
    double at = base_audio_s_ + seconds(static_cast<std::int64_t>(change_us - base_us_));
    if (at < audio_now_s) {
        anchor(audio_now_s, now_us, change_us);
        at = base_audio_s_;
    }
    last_change_us_ = change_us;
    sounding_ = hz != 0;
    return at;
}

}  // namespace nb::web
