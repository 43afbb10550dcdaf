// A script host with the console bound to its PC, for testing console operations one by one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "devices/console.hpp"
#include "hosts/script/script_host.hpp"
#include "support/screen.hpp"

namespace nb::test {

class ConsoleFixture : public ::testing::Test {
  protected:
    void SetUp() override { start(); }

    // Binds the console to the PC as the program's start does, on the screen as it stands.
    void start() {
        bind_machine(host.pc());
        console_start();
    }

    const pc::VideoAdapter& video() { return host.pc().video(); }
    pc::Cell cell(int x, int y) { return video().cell(x - 1, y - 1); }  // 1-based screen cell

    // The exit code of a stop the action ends in, or nothing when it returns.
    static std::optional<int> stop_of(const std::function<void()>& action) {
        try {
            action();
        } catch (const ProgramStop& stop) {
            return stop.exit_code;
        }
        return std::nullopt;
    }

    host::ScriptHost host;
};

}  // namespace nb::test
