#include <gtest/gtest.h>

#include "hosts/script/script_host.hpp"
#include "support/screen.hpp"

namespace nb {
namespace {

TEST(Lifecycle, HelpScreen) {
    host::ScriptHost h;
    EXPECT_EQ(h.run({"/?"}), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(test::row_text(v, 1), "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98");
    EXPECT_EQ(test::row_text(v, 5), "Usage: NUMBLITZ [?|/?|/h]");
    EXPECT_EQ(test::row_text(v, 6), "              Help ─┘");
}

}  // namespace
}  // namespace nb
