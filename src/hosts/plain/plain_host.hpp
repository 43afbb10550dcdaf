// The front end for a standard output that is no terminal: the real clock, no keyboard, no mouse
// driver. The help screen and the invalid-switch report end as a screen that is printed as plain
// text; the game cannot be played there.
#pragma once

#include <string>
#include <vector>

#include "pc/machine.hpp"
#include "run/lifecycle.hpp"
#include "session/real_clock.hpp"
#include "session/session.hpp"

namespace nb::host {

class PlainHost : public Frontend {
  public:
    PlainHost();
    pc::Machine& pc() { return session_.pc(); }

    // Runs the program. True with its exit code and the final screen as text, or false if the
    // program went for the game, which needs a terminal.
    bool run(std::vector<Text> arguments, int& exit_code, std::string& text);

    // Frontend: no input ever comes; a wait for a key is ended by the break key.
    void wait_for_input(std::uint64_t until_us, std::vector<SessionInput>& out) override;
    void take_input(std::vector<SessionInput>&) override {}
    void present(pc::Machine&) override {}
    void ring_bell() override {}
    SessionSignals take_signals() override;

  private:
    RealClock clock_;
    Session session_;
    bool waits_for_a_key_ = false;
};

}  // namespace nb::host
