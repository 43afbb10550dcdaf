// Command-line arguments as the terminal gives them (UTF-8) become the program's code page 437
// texts; what the code page lacks, and bytes that are no UTF-8, stand as one character that can
// never change what the command line means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "support/screen.hpp"
#include "text/cp437.hpp"

namespace nb {
namespace {

TEST(Arguments, CodePage437OrTheStandIn) {
    struct Case {
        const char* utf8;
        std::string cp437;
    };
    const std::string stand_in(1, host::CP437_STAND_IN);
    for (const Case& c : {
             Case{"/h", "/h"}, Case{"é½░", "\x82\xAB\xB0"}, Case{"/€", "/" + stand_in},
             Case{"€", stand_in},
             Case{"\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF", std::string(8, host::CP437_STAND_IN)},
             Case{"\xC0\xAF", stand_in + stand_in},  // overlong "/"
             Case{"\xE0\x80\xAF", stand_in},         // overlong "/", three bytes
             Case{"\xED\xA0\x80", stand_in},         // a surrogate
             Case{"\xF4\x90\x80\x80", stand_in},     // past U+10FFFF
             Case{"\xC3(", stand_in + "("},          // a broken character
             Case{"a\xE2\x82", "a" + stand_in},      // cut short
             Case{"\x1b[2J", "\x1b[2J"},             // control characters stay themselves
         }) {
        EXPECT_EQ(host::utf8_to_cp437(c.utf8), c.cp437) << c.utf8;
    }
}

// The stand-in is no character the switch test or the help test looks at.
TEST(Arguments, TheStandInChangesNoMeaning) {
    const auto converted = [](std::vector<std::string> utf8) {
        std::vector<Text> out;
        for (const std::string& a : utf8) out.push_back(host::utf8_to_cp437(a));
        return out;
    };
    struct Case {
        std::vector<std::string> args;
        int row;  // where the text is
        const char* text;
    };
    for (const Case& c : {
             Case{{"/€"}, 5, "Invalid switch /■"},
             Case{{"/\xFF"}, 5, "Invalid switch /■"},
             Case{{"/\xC8"}, 5, "Invalid switch /■"},
             Case{{"€"}, 6, " Bye, bye"},
             Case{{"\xF8"}, 6, " Bye, bye"},
             Case{{"€", "?"}, 6, " Bye, bye"},  // the first plain argument is not "?"
             Case{{"?"}, 5, "Usage: NUMBLITZ [?|/?|/h]"},
         }) {
        host::ScriptHost h;
        h.at_ms(0.5, [](host::ScriptHost& s) { s.type("\x1b"); });
        EXPECT_EQ(h.run(converted(c.args)), 0);
        const std::string row = test::row_text(h.pc().video(), c.row);
        EXPECT_EQ(row.substr(0, std::string(c.text).size()), c.text) << c.args.front();
    }
}

}  // namespace
}  // namespace nb
