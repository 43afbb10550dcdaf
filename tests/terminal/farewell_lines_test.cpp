// The farewell as a terminal shows it, in-process: the program runs on the script host at fixed
// dates and times of day, and its plain lines drive libvterm at 40, 60 and 80 columns. The
// farewell's length goes with the date's text, 14 to 21 characters (a day of one or two digits, a
// month name of 3 to 9 letters): every length is here, and every weekday's name.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "hosts/script/script_host.hpp"
#include "hosts/terminal/plain_lines.hpp"
#include "hosts/terminal/terminfo.hpp"
#include "support/farewell.hpp"
#include "text/cp437.hpp"

namespace nb::host {
namespace {

// A terminal of its own size that shows the bytes it is given.
class PlainTerminal {
  public:
    PlainTerminal(int columns, int rows) : columns_(columns), vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~PlainTerminal() { vterm_free(vt_); }
    PlainTerminal(const PlainTerminal&) = delete;
    PlainTerminal& operator=(const PlainTerminal&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // A row as UTF-8, trailing blanks removed.
    std::string row_text(int row) const {
        std::string out;
        for (int c = 0; c < columns_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
            append_utf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    VTermPos cursor() const {
        VTermPos at{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
        return at;
    }

  private:
    int columns_;
    VTerm* vt_;
    VTermScreen* screen_ = nullptr;
};

constexpr int ROWS = 25;

TEST(FarewellLines, WholeAtEveryLengthOfTheDateIn40_60And80Columns) {
    struct Case {
        pc::LocalTime start;  // the day of the week is the clock's own
        const char* date_time;
        double quit_ms = 0.5;
        const char* elapsed = "00:00:00.00";
    };
    const std::vector<Case> cases = {
        {{2027, 5, 1, 0, 10, 0, 0, 0}, "Sat 1-May-2027 10:00:00"},  // the shortest
        {{2027, 5, 15, 0, 10, 0, 0, 0}, "Sat 15-May-2027 10:00:00"},
        {{2027, 7, 4, 0, 0, 0, 0, 0}, "Sun 4-July-2027 00:00:00"},
        {{2027, 3, 5, 0, 9, 5, 3, 0}, "Fri 5-March-2027 09:05:03"},
        {{2027, 8, 2, 0, 12, 0, 0, 0}, "Mon 2-August-2027 12:00:00"},
        {{2027, 1, 5, 0, 2, 9, 38, 0}, "Tue 5-January-2027 02:09:38"},
        {{2027, 2, 3, 0, 17, 30, 0, 0}, "Wed 3-February-2027 17:30:00"},
        {{2027, 10, 31, 0, 8, 0, 0, 0}, "Sun 31-October-2027 08:00:00"},
        {{2027, 12, 31, 0, 23, 59, 59, 50}, "Fri 31-December-2027 23:59:59"},
        {{2027, 9, 30, 0, 23, 59, 58, 0}, "Thu 30-September-2027 23:59:58"},  // the longest
        // Midnight comes while it runs: the next day, and the elapsed time over it.
        {{2027, 12, 31, 0, 23, 59, 59, 95}, "Sat 1-January-2028 00:00:00", 100, "00:00:00.10"},
    };
    const TermCaps caps = load_term_caps("xterm-256color", STDOUT_FILENO);
    ASSERT_TRUE(caps.known && caps.auto_margins && caps.eat_newline);
    for (const Case& c : cases) {
        ScriptHost h;
        h.set_clock(c.start);
        h.at_ms(c.quit_ms, [](ScriptHost& s) { s.type("\x1b"); });
        ASSERT_EQ(h.run(), 0) << c.date_time;
        const std::vector<pc::ScreenEvent> events = h.pc().take_journal();
        const std::string farewell =
            std::string(test::FAREWELL_START) + c.date_time + "   ELAPSED: " + c.elapsed;
        ASSERT_TRUE(test::whole_farewell(farewell)) << farewell;
        for (const std::size_t columns : {40U, 60U, 80U}) {
            SCOPED_TRACE(farewell + " at " + std::to_string(columns) + " columns");
            const int width = static_cast<int>(columns);
            PlainLines lines(caps, pc::ATTR_NORMAL, width);
            lines.anchor(0, 0);
            std::string out;
            lines.replay(events, out);
            lines.finish(out);
            PlainTerminal t(width, ROWS);
            t.feed(out);
            std::string shown;
            int row = 0;
            while (row < ROWS && t.row_text(row).rfind(test::FAREWELL_START, 0) != 0) ++row;
            ASSERT_LT(row, ROWS) << out;
            // The line in the terminal's width, one row after the other, and the cursor on the
            // row after it.
            for (std::size_t from = 0; from < farewell.size(); from += columns, ++row) {
                std::string part = farewell.substr(from, columns);
                while (part.back() == ' ') part.pop_back();
                EXPECT_EQ(t.row_text(row), part) << from;
            }
            EXPECT_EQ(t.row_text(row), "");
            EXPECT_EQ(t.cursor().row, row);
            EXPECT_EQ(t.cursor().col, 0);
        }
    }
}

}  // namespace
}  // namespace nb::host
