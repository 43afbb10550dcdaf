// The host for a standard output that is no terminal: the real clock, no keyboard, no mouse
// driver. The help screen and the invalid-switch report end as a screen that is printed as plain
// text; the game cannot be played there.
#pragma once

#include <string>
#include <vector>

#include "devices/text.hpp"
#include "pc/machine.hpp"

namespace nb::host {

class PlainHost : public pc::Host {
  public:
    PlainHost();
    pc::Machine& pc() { return machine_; }

    // Runs the program. True with its exit code and the final screen as text, or false if the
    // program went for the game, which needs a terminal.
    bool run(std::vector<Text> arguments, int& exit_code, std::string& text);

    std::uint64_t now_us() override;
    pc::LocalTime local_time() override;
    void sync(pc::Machine& pc, pc::SyncReason why, std::uint64_t deadline_us) override;

  private:
    pc::Machine machine_;
};

}  // namespace nb::host
