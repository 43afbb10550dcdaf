// The browser host: the emulated PC in a page. The page's input goes to the PC's keyboard and
// mouse driver, the PC's screen to the page, and the program waits inside the page's event
// loop (see page.hpp) rather than blocking it.
//
// A first host, until the browser front end sits on the shared session: the screen is shown as
// text, there is no sound.
#pragma once

#include <cstdint>
#include <vector>

#include "devices/text.hpp"
#include "hosts/web/page.hpp"
#include "pc/machine.hpp"

namespace nb::web {

class WebHost : public pc::Host {
  public:
    WebHost();

    pc::Machine& pc() { return machine_; }
    // Runs the program to its end and tells the page the exit code.
    int run(std::vector<Text> arguments);

    // pc::Host
    std::uint64_t now_us() override;
    pc::LocalTime local_time() override;
    void sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) override;

  private:
    void present();
    void take_input(bool discard_keys);
    void apply(const PageEvent& event, bool discard_keys);
    // Monotonic time (µs) at which the time of day next moves on by a hundredth.
    std::uint64_t next_hundredth_us();

    pc::Machine machine_;
    std::uint64_t shown_generation_ = ~std::uint64_t{0};
    int shown_cursor_ = -1;
    bool shown_host_screen_ = false;
    std::uint64_t flushes_seen_ = 0;
    std::uint16_t held_ = 0;     // buttons down now
    std::uint16_t latched_ = 0;  // buttons pressed since the program last read the mouse
    std::uint64_t latch_reads_ = 0;
    std::vector<std::uint16_t> glyphs_;
    std::vector<std::uint8_t> attributes_;
};

}  // namespace nb::web
