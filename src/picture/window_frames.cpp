/*
 * Gathers the rectangles that renders change until a frame is due, and paces frames by one shared
 * deadline, next_frame_us_, which start() and bell() reset so theirs is due at once.
 */
#include "picture/window_frames.hpp"

#include <algorithm>

#include "picture/bell_flash.hpp"
#include "picture/blink_timing.hpp"

namespace nb::host {

void WindowFrames::start(int refresh_hz) {
    // A rate of 0 or less counts as 1, so the division is always defined; 60 gives 16,666 us.
    frame_us_ = 1'000'000 / static_cast<std::uint64_t>(std::max(1, refresh_hz));
    picture_.invalidate();
    next_frame_us_ = 0;
}

bool WindowFrames::render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse,
                          std::uint64_t now_us) {
    picture_.render(video, mouse, blink_phases_at(now_us), rendered_);
    // Appended, since the next render empties rendered_ while these may still be unsent.
    damage_.insert(damage_.end(), rendered_.begin(), rendered_.end());
    if (!damage_.empty()) pending_ = true;
    blink_due_us_ = next_blink_change_us(now_us);
    return frame_due(now_us);
}

void WindowFrames::bell(std::uint64_t now_us) {
    flashing_ = true;
    flash_start_us_ = now_us;
    next_frame_us_ = now_us;
}

int WindowFrames::flash_now(std::uint64_t now_us) {
    if (!flashing_) return 0;
    const int invert_256 = flash_invert_256(now_us - flash_start_us_);
    // Cleared only by a frame that gets 0, so the flash's last frame shows the picture uninverted.
    flashing_ = invert_256 != 0;
    return invert_256;
}

std::uint64_t WindowFrames::next_wake_us(std::uint64_t until_us, bool blinking) const {
    std::uint64_t wake = until_us;
    if (pending_ || flashing_) wake = std::min(wake, next_frame_us_);
    if (blinking) wake = std::min(wake, blink_due_us_);
    return wake;
}

}  // namespace nb::host
