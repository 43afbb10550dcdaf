/*
 * Tests which multiplexer counts as the inner one when STY and TMUX may both be set. A table first
 * passes values and ancestor lists directly; then the real environment and process tree are used,
 * so that test changes both variables and must put them back.
 */
#include "hosts/terminal/multiplexer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace nb::host {
namespace {

using M = Multiplexer;

TEST(Multiplexer, TheInnerOneIsTheNearestServerAmongTheAncestors) {
    struct Case {
        const char* name;
        const char* sty;
        const char* tmux;
        std::vector<long> ancestors;  // nearest first
        M expected;
    };
    // With ancestors 201, 200, 300, screen's 200 comes before tmux's 300, so screen is inner. With
    // both set and no match, screen is expected. In "/tmp/a,b,300,1" the pid is found only by
    // counting commas from the end.
    const std::vector<Case> cases = {
        {"neither", nullptr, nullptr, {}, M::none},
        {"tmux alone", nullptr, "/tmp/tmux-0/default,300,0", {}, M::tmux},
        {"screen alone", "200.pts-0.host", nullptr, {}, M::gnu_screen},
        {"screen inside tmux",
         "200.inner",
         "/tmp/tmux-0/default,300,0",
         {201, 200, 300},
         M::gnu_screen},
        {"tmux inside screen", "200.pts-0.host", "/tmp/tmux-0/default,300,0", {300, 200}, M::tmux},
        {"a comma in tmux's socket path", "200.x", "/tmp/a,b,300,1", {300, 200}, M::tmux},
        {"neither server an ancestor (su, sudo)",
         "200.x",
         "/tmp/t,300,0",
         {5, 4, 3},
         M::gnu_screen},
        {"malformed values", "x.y", "nonsense", {300, 200}, M::gnu_screen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(innermost_multiplexer(c.sty, c.tmux, c.ancestors), c.expected) << c.name;
    }
}

// The real process's ancestors, read from /proc: the test's parent stands for the server.
TEST(Multiplexer, TheProcessAncestorsComeFromProc) {
    const std::string parent = std::to_string(getppid());
    const char* sty = std::getenv("STY");
    const char* tmux = std::getenv("TMUX");
    // Copied because setenv may invalidate the pointers getenv returned.
    const std::string old_sty = sty != nullptr ? sty : "";
    const std::string old_tmux = tmux != nullptr ? tmux : "";

    // 999999999 is above Linux's highest pid, so only the parent's pid can match.
    setenv("STY", (parent + ".pts-3.host").c_str(), 1);
    setenv("TMUX", "/tmp/tmux-0/default,999999999,0", 1);
    EXPECT_EQ(innermost_multiplexer(), M::gnu_screen);
    setenv("STY", "999999999.pts-3.host", 1);
    setenv("TMUX", ("/tmp/tmux-0/default," + parent + ",0").c_str(), 1);
    EXPECT_EQ(innermost_multiplexer(), M::tmux);

    // was_set keeps an unset variable apart from an empty one.
    for (const auto& [name, value, was_set] : {std::tuple{"STY", old_sty, sty != nullptr},
                                               std::tuple{"TMUX", old_tmux, tmux != nullptr}}) {
        if (was_set) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
}

}  // namespace
}  // namespace nb::host
