// The whole program on the script host: start-up and shutdown order, the stops of its own, the
// command line, the help screen and the invalid-switch report.
#include <gtest/gtest.h>

#include <map>

#include "hosts/script/script_host.hpp"
#include "pc/machine.hpp"
#include "support/screen.hpp"

namespace nb {
namespace {

// Expected rows carry no trailing blanks, since test::row_text gives "" for an empty row. The
// three banner rows are compared whole on 80 columns and cut at column 40 on the narrow screen.
const std::string BANNER_1 =
    "NUMBLITZ, a quick reaction game. Team Blitz, (Ver. 1.0) Tue 14-Apr-98";
const std::string BANNER_2 =
    "Team Blitz, makers of a small reaction-time game for Linux terminal screens";
const std::string CONTACT =
    "Contact: please report bugs and ideas on the NUMBLITZ project's issue tracker";

// Both bounds are included and count from 1, as test::row_text does, while v.cell(column, row) and
// v.cursor_row() count from 0. So the row that rows(v, 3, 3) returns is the one whose first cell
// is v.cell(0, 2).
std::vector<std::string> rows(const pc::VideoAdapter& video, int first, int last) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) out.push_back(test::row_text(video, r));
    return out;
}

// Escape at the first poll of the first turn: the game ends at once, with no question.
host::ScriptHost& quitting(host::ScriptHost& h) {
    // The key is scheduled for half a millisecond into the run and not typed beforehand, because
    // start-up discards whatever is already waiting in the keyboard buffer.
    h.at_ms(0.5, [](host::ScriptHost& s) { s.type("\x1b"); });
    return h;
}

// A start screen as a user might leave it: a few lines of a shell in white on blue.
void user_screen(host::ScriptHost& h, int cursor_row0, int row_count = 25) {
    std::vector<Text> lines;
    for (int r = 0; r < row_count; ++r) lines.push_back("$ line " + std::to_string(r + 1));
    h.set_start_screen(pc::MODE_80X25_COLOUR, lines, 0x1F, 0, cursor_row0, row_count);
}

TEST(Banner, RowsFitEightyColumns) {
    EXPECT_EQ(BANNER_1.size(), 69U);
    EXPECT_EQ(BANNER_2.size(), 75U);
    EXPECT_EQ(CONTACT.size(), 77U);
}

// One byte below the limit; the test with 12195 bytes holds the other side. The two figures must
// move together if the program's memory need changes.
TEST(MemoryCheck, TwelveThousandOneHundredNinetyFourBytesAreTooFew) {
    host::ScriptHost h;
    user_screen(h, 2);
    h.set_free_memory(12194);
    EXPECT_EQ(h.run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.mode(), pc::MODE_80X25_COLOUR);
    // From the cursor on, over what the rows held; the empty row is a line end only.
    EXPECT_EQ(rows(v, 1, 9),
              (std::vector<std::string>{"$ line 1", "$ line 2", BANNER_1, BANNER_2, CONTACT,
                                        "$ line 6", "OUT OF MEMORY", "$ line 8", "$ line 9"}));
    EXPECT_EQ(v.cell(0, 2).attr, 0x1F);  // in the start colours
    EXPECT_EQ(v.cell(0, 6).attr, 0x1F);
    EXPECT_EQ(h.bells(), 1U);
    // The banner takes rows 3 to 5, the bare line end passes over row 6 and the message fills row
    // 7, so the cursor ends on row 8, which is 7 counted from 0.
    EXPECT_EQ(v.cursor_row(), 7);
    EXPECT_EQ(v.cursor_column(), 0);
}

TEST(MemoryCheck, OutOfMemoryScrollsAtTheBottomAndWrapsInFortyColumns) {
    host::ScriptHost h;
    h.set_start_screen(pc::MODE_40X25_COLOUR, {"top"}, 0x2E, 0, 24);
    h.set_free_memory(100);
    EXPECT_EQ(h.run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.columns(), 40);
    EXPECT_EQ(test::row_text(v, 24), "OUT OF MEMORY");
    // On 40 columns the banner rows of 69, 75 and 77 characters take two rows each. Counting up
    // from the cursor on row 25: message on 24, empty row 23, contact on 21 and 22, second banner
    // on 19 and 20, first banner on 17 and 18.
    EXPECT_EQ(test::row_text(v, 17), BANNER_1.substr(0, 40));
    EXPECT_EQ(test::row_text(v, 18), BANNER_1.substr(40));
    EXPECT_EQ(test::row_text(v, 25), "");
    EXPECT_EQ(v.cell(0, 23).attr, 0x2E);
}

TEST(MemoryCheck, TwelveThousandOneHundredNinetyFiveBytesAreEnough) {
    host::ScriptHost h;
    h.set_free_memory(12195);
    EXPECT_EQ(quitting(h).run(), 0);
    EXPECT_EQ(h.bells(), 0U);
    EXPECT_NE(test::row_text(h.pc().video(), 6).find("Bye, bye"), std::string::npos);
}

// What a command line leads to.
enum class Outcome { game, help, invalid };

// The cases pin down the precedence. A slash argument other than /h, /H or /? is invalid wherever
// it stands, beats a request for help, and the first such one is reported with its case kept. A
// bare "?" counts only as the first argument, and other words without a slash are ignored.
TEST(CommandLine, Rules) {
    struct Case {
        std::vector<Text> args;
        Outcome outcome;
        const char* reported = "";
    };
    const std::vector<Case> cases = {
        {{}, Outcome::game},
        {{"/h"}, Outcome::help},
        {{"/H"}, Outcome::help},
        {{"/?"}, Outcome::help},
        {{"?"}, Outcome::help},
        {{"x", "?"}, Outcome::game},
        {{"?", "x"}, Outcome::help},
        {{"/h", "x"}, Outcome::help},
        {{"-h"}, Outcome::game},
        {{"??"}, Outcome::game},
        {{"/"}, Outcome::invalid, "/"},
        {{"/?x"}, Outcome::invalid, "/?x"},
        {{"/help"}, Outcome::invalid, "/help"},
        {{"/h", "/x"}, Outcome::invalid, "/x"},
        {{"/x", "/y"}, Outcome::invalid, "/x"},
        {{"/X"}, Outcome::invalid, "/X"},
        {{"?", "/Q"}, Outcome::invalid, "/Q"},
    };
    // Each case gets a fresh host, so no screen or keyboard state carries over. The scheduled
    // Escape is there for the game outcome; help and the invalid-switch report end without a key,
    // as their own tests below show.
    for (const Case& c : cases) {
        std::string name;
        for (const Text& a : c.args) name += "[" + a + "]";
        host::ScriptHost h;
        EXPECT_EQ(quitting(h).run(c.args), 0) << name;
        const auto& v = h.pc().video();
        switch (c.outcome) {
            case Outcome::game:
                // The farewell starts one row below the restored cursor on row 1: banner on rows 2
                // to 4, a line end, then "Bye, bye" on row 6. Help and the report start on row 1
                // of a cleared screen, so their first own line is on row 5.
                EXPECT_NE(test::row_text(v, 6).find("Bye, bye"), std::string::npos) << name;
                break;
            case Outcome::help:
                EXPECT_EQ(test::row_text(v, 5), "Usage: NUMBLITZ [?|/?|/h]") << name;
                break;
            case Outcome::invalid:
                EXPECT_EQ(test::row_text(v, 5), std::string("Invalid switch ") + c.reported)
                    << name;
                break;
        }
    }
}

TEST(CommandLine, LongArgumentsAreCutTo255Characters) {
    host::ScriptHost h;
    // The argument has 301 characters and keeps 255, the slash and 254 z's. With the 15 characters
    // of "Invalid switch " that makes 270, or three full rows of 80 and one of 30.
    h.run({"/" + std::string(300, 'z')});
    const auto& v = h.pc().video();
    // "Invalid switch " and 255 characters wrap over four rows.
    const std::string all =
        test::row_text(v, 5) + test::row_text(v, 6) + test::row_text(v, 7) + test::row_text(v, 8);
    EXPECT_EQ(all, "Invalid switch /" + std::string(254, 'z'));
}

TEST(HelpScreen, RowByRow) {
    host::ScriptHost h;
    user_screen(h, 10);
    EXPECT_EQ(h.run({"/?"}), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(
        rows(v, 1, 12),
        (std::vector<std::string>{
            BANNER_1, BANNER_2, CONTACT, "", "Usage: NUMBLITZ [?|/?|/h]", "              Help ─┘",
            "", "I wished to try out some Vellum Quill mouse programming routines. I",
            "wrote this very simple reaction time game as a test. You are shown in",
            "the upper right box a number and you have to click the same number on",
            "the grid as quickly as possible. That is all there is to this game.", ""}));
    // Code 217 is the corner ┘ in code page 437. Fourteen blanks, "Help", a blank and the dash
    // fill indexes 0 to 19, which puts the corner at index 20.
    EXPECT_EQ(v.cell(20, 5).ch, 217);  // the corner in column 21
    // The start screen was 0x1F with text in all 25 rows, so this attribute and the empty rows
    // show that help clears the screen first and doesn't write from the user's cursor.
    EXPECT_EQ(v.cell(0, 0).attr, 0x0E);
    EXPECT_EQ(v.cell(0, 7).attr, 0x0E);
    EXPECT_EQ(v.cursor_row(), 11);
    EXPECT_EQ(v.cursor_column(), 0);
    EXPECT_EQ(h.bells(), 0U);
}

TEST(InvalidSwitch, ReportRowByRow) {
    host::ScriptHost h;
    user_screen(h, 10);
    // A wrong switch still ends with exit code 0; what sets it apart from help is the report and
    // the single bell.
    EXPECT_EQ(h.run({"/X"}), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.mode(), pc::MODE_80X25_COLOUR);
    EXPECT_EQ(rows(v, 1, 6),
              (std::vector<std::string>{BANNER_1, BANNER_2, CONTACT, "", "Invalid switch /X", ""}));
    EXPECT_EQ(v.cell(0, 4).attr, 0x0E);
    EXPECT_EQ(h.bells(), 1U);
    EXPECT_EQ(v.cursor_row(), 5);
    EXPECT_EQ(v.cursor_column(), 0);
}

TEST(NormalEnd, PutsTheStartScreenBackWithTheFarewellBelow) {
    host::ScriptHost h;
    // The clock is fixed because the farewell prints it: 1998, 4, 14 come out as 14-April-1998 and
    // 9, 5, 3 as 09:05:03.
    h.set_clock(pc::LocalTime{1998, 4, 14, 2, 9, 5, 3, 0});
    user_screen(h, 3);
    EXPECT_EQ(quitting(h).run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.mode(), pc::MODE_80X25_COLOUR);
    EXPECT_TRUE(v.blink());
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_FALSE(h.pc().mouse().pointer_shown());
    EXPECT_EQ(rows(v, 1, 11), (std::vector<std::string>{
                                  "$ line 1", "$ line 2", "$ line 3", "$ line 4", BANNER_1,
                                  BANNER_2, CONTACT, "$ line 8",
                                  " Bye, bye ...  DATE: Tue 14-April-1998 09:05:03   ELAPSED: "
                                  "00:00:00.00",
                                  "$ line 10", "$ line 11"}));
    EXPECT_EQ(v.cell(0, 4).attr, 0x0E);  // the farewell in yellow on black
    EXPECT_EQ(v.cell(0, 3).attr, 0x1F);  // the user's screen as it was
    EXPECT_EQ(v.cursor_row(), 9);
    EXPECT_EQ(h.tones().size(), 0U);
}

TEST(NormalEnd, CursorOnTheBottomRowScrollsTheRestoredScreenFirst) {
    host::ScriptHost h;
    user_screen(h, 24);
    EXPECT_EQ(quitting(h).run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(test::row_text(v, 1), "$ line 7");
    EXPECT_EQ(test::row_text(v, 18), "$ line 24");
    EXPECT_EQ(test::row_text(v, 19), "$ line 25");
    EXPECT_EQ(rows(v, 20, 23), (std::vector<std::string>{BANNER_1, BANNER_2, CONTACT, ""}));
    EXPECT_EQ(test::row_text(v, 24).substr(0, 15), " Bye, bye ...  ");
    EXPECT_EQ(test::row_text(v, 25), "");
    EXPECT_EQ(v.cell(0, 22).attr, 0x0E);  // the empty row scrolled in, in the farewell's colours
}

TEST(NormalEnd, ATallStartScreenComesBackCutToTwentyFiveRows) {
    host::ScriptHost h;
    user_screen(h, 40, 50);
    EXPECT_EQ(quitting(h).run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.rows(), 25);
    // The saved cursor row is beyond the screen, so the farewell starts from the upper left.
    EXPECT_EQ(test::row_text(v, 2), BANNER_1);
    EXPECT_EQ(test::row_text(v, 10), "$ line 10");
    EXPECT_EQ(test::row_text(v, 25), "$ line 25");
}

// No Escape is scheduled, since the run ends by itself at the missing driver. The 40-column screen
// stays up and the user's screen isn't put back, unlike at a normal end.
TEST(NoMouse, StopsOnTheGreyScreenWithItsMessage) {
    host::ScriptHost h;
    user_screen(h, 3);
    h.set_mouse_installed(false);
    EXPECT_EQ(h.run(), 0);
    const auto& v = h.pc().video();
    EXPECT_EQ(v.columns(), 40);
    EXPECT_EQ(test::row_text(v, 1), "hardware/driver not installed");
    EXPECT_EQ(v.cell(0, 0).attr, 0x7F);   // white on light grey
    EXPECT_EQ(v.cell(35, 0).attr, 0x7F);  // the rest of the screen light grey
    EXPECT_EQ(v.cell(0, 24).attr, 0x7F);
    EXPECT_EQ(v.cursor_row(), 1);
    EXPECT_TRUE(v.cursor_visible());
    EXPECT_TRUE(v.blink());
}

TEST(BreakKey, EndsTheRunWithCaretCAndExitCode255) {
    host::ScriptHost h;
    // The break is pending before the run starts and takes effect at a console write, not at once;
    // that is why the mode switch to 40 columns has already happened.
    h.press_break();
    EXPECT_EQ(h.run(), 255);
    const auto& v = h.pc().video();
    // The first console write is the game screen's first label: the break line stands there
    // and nothing of the shutdown runs, so the 40-column screen stays.
    EXPECT_EQ(v.columns(), 40);
    EXPECT_EQ(test::row_text(v, 4), "                             ^C");
    EXPECT_EQ(v.cursor_row(), 4);
    EXPECT_EQ(v.cursor_column(), 0);
    EXPECT_TRUE(h.tones().empty());
}

TEST(StartUp, SetsUpTheGameScreenInOrder) {
    host::ScriptHost h;
    bool checked = false;
    h.on_sync = [&](host::ScriptHost& s, pc::SyncReason) {
        // The hook runs at every sync, but the flag limits the checks to the first sync that finds
        // the 40-column screen, before play can change the pointer or the cursor.
        if (checked) return;
        const auto& v = s.pc().video();
        if (v.columns() != 40) return;
        checked = true;
        EXPECT_FALSE(v.blink());
        EXPECT_FALSE(v.cursor_visible());
        EXPECT_TRUE(s.pc().mouse().pointer_shown());
        // Pointer units are 16 to a cell on 40 columns, so 624 = 39 x 16 is the last column of the
        // top row.
        EXPECT_EQ(s.pc().mouse().x(), 624);
        EXPECT_EQ(s.pc().mouse().y(), 0);
    };
    h.type("abc");  // typed before the game starts: discarded
    quitting(h).run();
    EXPECT_TRUE(h.pc().keyboard().empty());
}

}  // namespace
}  // namespace nb
