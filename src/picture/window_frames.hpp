// A window's picture over time, for the window front ends: the picture brought up to the PC at
// each render, the changed rectangles gathered from render to render and sent to the screen at
// most once a display refresh, the bell's flash drawn anew at every refresh while it lasts, and
// the moment the blink next changes. The host says when it looks; this says what to send.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.hpp"
#include "picture/text_picture.hpp"

namespace nb::host {

class WindowFrames {
  public:
    explicit WindowFrames(PixelOrder order) : picture_(order) {}

    const Frame& frame() const { return picture_.frame(); }

    // A window opened on a display refreshing `refresh_hz` times a second: the next render
    // draws everything, and its frame is due at once.
    void start(int refresh_hz);
    // Brings the picture up to the PC's screen, its pointer and the blink at `now_us`; true
    // when a frame is due (send_frame).
    bool render(const pc::VideoAdapter& video, const pc::MouseDriver& mouse, std::uint64_t now_us);
    // The bell rang at `now_us`: the flash begins, its first frame (the picture inverted) due at
    // once, whatever the last frame.
    void bell(std::uint64_t now_us);
    // The window lost its pixels or changed size: a frame is due with the next refresh.
    void whole_due() { pending_ = true; }

    // Changes rendered and not yet sent.
    bool changes_waiting() const { return pending_; }
    bool frame_due(std::uint64_t now_us) const {
        return (pending_ || flashing_) && now_us >= next_frame_us_;
    }
    bool refresh_reached(std::uint64_t now_us) const { return now_us >= next_frame_us_; }
    bool blink_due(std::uint64_t now_us) const { return now_us >= blink_due_us_; }

    // A frame at `now_us`: `show` gets the rectangles changed since the last frame and how much
    // of the picture the flash inverts (0 to 256); the next frame comes a refresh later.
    template <typename Show>
    void send_frame(std::uint64_t now_us, Show&& show) {
        show(damage_, flash_now(now_us));
        damage_.clear();
        pending_ = false;
        next_frame_us_ = now_us + frame_us_;
    }

    // When a waiting host next has something to do before `until_us`: a frame due, or the
    // blink's change where something blinks (`blinking`).
    std::uint64_t next_wake_us(std::uint64_t until_us, bool blinking) const;

  private:
    int flash_now(std::uint64_t now_us);

    TextPicture picture_;
    std::vector<Rect> damage_;
    std::vector<Rect> rendered_;  // what the last render changed, kept from pass to pass
    bool pending_ = false;
    std::uint64_t frame_us_ = 1'000'000 / 60;
    std::uint64_t next_frame_us_ = 0;
    std::uint64_t blink_due_us_ = 0;
    bool flashing_ = false;
    std::uint64_t flash_start_us_ = 0;
};

}  // namespace nb::host
