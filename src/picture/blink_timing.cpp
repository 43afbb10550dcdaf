/*
 * Turns a clock time into a frame number and derives both blink phases from it by whole division.
 * The same frame count gives the next time a phase flips, and a scan of the adapter's state tells
 * whether those flips are visible at all.
 */
#include "picture/blink_timing.hpp"

namespace nb::host {

namespace {

constexpr std::uint64_t US_PER_SECOND = 1'000'000;

std::uint64_t frame_at(std::uint64_t time_us) {
    // Whole seconds and the remainder are scaled apart, so the product with the frame rate does
    // not overflow for large clock values.
    return time_us / US_PER_SECOND * FRAMES_PER_SECOND +
           time_us % US_PER_SECOND * FRAMES_PER_SECOND / US_PER_SECOND;
}

}  // namespace

BlinkPhases blink_phases_at(std::uint64_t time_us) {
    const std::uint64_t frame = frame_at(time_us);
    return {frame / CHARACTER_FRAMES % 2 == 0, frame / CURSOR_FRAMES % 2 == 0};
}

std::uint64_t next_blink_change_us(std::uint64_t time_us) {
    // The character phases change on cursor phase changes too, every 8 frames.
    const std::uint64_t next_frame = (frame_at(time_us) / CURSOR_FRAMES + 1) * CURSOR_FRAMES;
    const std::uint64_t seconds = next_frame / FRAMES_PER_SECOND;
    const std::uint64_t rest = next_frame % FRAMES_PER_SECOND;
    // Rounded up, so that the returned time already lies in the new frame: frame 8 gives 114286
    // us, while 114285 would still count as frame 7.
    return seconds * US_PER_SECOND +
           (rest * US_PER_SECOND + FRAMES_PER_SECOND - 1) / FRAMES_PER_SECOND;
}

bool screen_blinks(const pc::VideoAdapter& video) {
    // set_rows leaves the cursor in place, so it can stand below the last row, where it does not
    // show.
    if (video.cursor_visible() && video.cursor_row() < video.rows() &&
        video.cursor_column() < video.columns() &&
        cursor_lines(video.cursor_start(), video.cursor_end(), video.mode()).drawn()) {
        return true;
    }
    if (!video.blink()) return false;
    for (int row = 0; row < video.rows(); ++row) {
        for (int column = 0; column < video.columns(); ++column) {
            if ((video.cell(column, row).attr & 0x80) != 0) return true;
        }
    }
    return false;
}

}  // namespace nb::host
