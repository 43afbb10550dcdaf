/*
 * Turns each speaker change into a tone at the audio time schedule_ gives, keeping the last pitch
 * in hz_ so that finish() sends silence only after a sounding one.
 */
#include "hosts/web/web_speaker.hpp"

#include "hosts/web_page/page.hpp"

namespace nb::web {

void WebSpeaker::changes(std::span<const pc::SpeakerChange> changes, std::uint64_t now_us) {
    const std::optional<double> audio_now = page_audio_time();
    if (!audio_now) return;
    for (const pc::SpeakerChange& c : changes) {
        schedule_tone(schedule_.place(c.time_us, c.hz, *audio_now, now_us), c.hz);
        hz_ = c.hz;
    }
}

void WebSpeaker::finish(std::uint64_t now_us) {
    if (hz_ == 0) return;
    const pc::SpeakerChange off{now_us, 0};
    changes({&off, 1}, now_us);
}

}  // namespace nb::web
