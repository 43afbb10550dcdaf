// The browser host: the emulated PC in a page, a front end of the session. The page's input
// becomes the PC's keys and mouse cells, the PC's screen becomes the canvas picture (or, while
// the host's own screen shows, text in the page's console area), the speaker goes to the page's
// audio clock, and the program waits inside the page's event loop (see page.hpp) rather than
// blocking it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/web/web_speaker.hpp"
#include "hosts/web_page/page.hpp"
#include "pc/machine.hpp"
#include "picture/text_picture.hpp"
#include "run/lifecycle.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"

namespace nb::web {

class WebHost : public host::Frontend {
  public:
    WebHost();

    pc::Machine& pc() { return session_.pc(); }
    // Runs the program to its end and tells the page the exit code.
    int run(std::vector<Text> arguments);

    // Once the program has ended, the page keeps its last picture blinking: brings the picture
    // up to the blink phase and gives the ms until the next change, or -1 when nothing on it
    // blinks.
    double blink_after_end();

    // The PC's screen as text, a line a row, for the page's read-only view.
    std::string screen_text() const;

    // Frontend
    void wait_for_input(std::uint64_t until_us, std::vector<host::SessionInput>& out) override;
    void take_input(std::vector<host::SessionInput>& out) override;
    void present(pc::Machine& pc) override;
    void ring_bell() override { ring_page_bell(); }
    host::SessionSignals take_signals() override;
    void begin_sync(pc::Machine& pc, pc::SyncReason why) override;
    void game_screen_shown() override { game_screen_ = true; }

  private:
    void convert(const PageEvent& event, std::vector<host::SessionInput>& out);
    void draw_picture(const pc::Machine& pc);
    // When the picture may next look different with nothing else changed (the clock reading
    // now_us): the blink, if anything on the screen blinks.
    std::uint64_t next_redraw_us(std::uint64_t now_us) const;

    host::RealClock clock_;
    WebSpeaker speaker_;
    host::Session session_;
    host::TextPicture picture_{host::PixelOrder::rgba_bytes};
    std::vector<host::Rect> damage_;  // what the last render changed, kept from pass to pass
    // The page's performance.now() less the session's clock, in µs: event times become the
    // session's with it. (The monotonic clock is performance.now() itself under Emscripten.)
    double page_clock_offset_us_ = 0;
    std::uint64_t shown_generation_ = ~std::uint64_t{0};
    bool console_shown_ = false;
    bool picture_shown_ = false;
    // Whether anything on the screen blinks (a cursor, a blinking character), as of the
    // adapter's generation blinks_generation_.
    bool blinks_ = false;
    std::uint64_t blinks_generation_ = 0;
    bool board_marked_ = false;
    bool game_screen_ = false;   // the game's screen has shown
    bool sync_is_poll_ = false;  // the hand-over under way is a poll
    bool break_key_ = false;
    // The program is polling at a key check: a press now is seen by its next mouse read and
    // timed by the clock reading just before it (the session gives that reading the press's own
    // time); the page's record of clicks notes both.
    bool polling_ = false;
    bool press_pending_ = false;
    std::uint64_t press_us_ = 0;
};

}  // namespace nb::web
