// The presenter in-process: it presents a PC screen to a pipe whose bytes drive libvterm, and
// the test reads back what a person would see. Between presentations it looks only at the rows
// the adapter marks as changed.
#include "hosts/terminal/screen_presenter.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>

#include "hosts/common/cp437.hpp"
#include "hosts/terminal/terminfo.hpp"

namespace nb::host {
namespace {

constexpr int TERMINAL_COLUMNS = 80;
constexpr int TERMINAL_ROWS = 25;

// A presenter on an 80 x 25 xterm whose output goes through a pipe into libvterm.
class Presenter : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        locale_ = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ASSERT_EQ(::pipe(out_), 0);
        ASSERT_EQ(::pipe(in_), 0);
        ASSERT_EQ(::fcntl(out_[0], F_SETFL, O_NONBLOCK), 0);
        caps_ = load_term_caps("xterm-256color", out_[1]);
        ASSERT_TRUE(caps_.known && caps_.utf8);
        vt_ = vterm_new(TERMINAL_ROWS, TERMINAL_COLUMNS);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        presenter_ = std::make_unique<ScreenPresenter>(caps_, "xterm-256color", in_[0], out_[1]);
        ASSERT_TRUE(presenter_->start(TERMINAL_COLUMNS, TERMINAL_ROWS));
        // The cursor hidden, as in the game, sends small changes past ncurses; shown, they go
        // through it.
        if (GetParam()) video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
    }
    void TearDown() override {
        presenter_.reset();
        if (vt_ != nullptr) vterm_free(vt_);
        for (const int fd : {out_[0], out_[1], in_[0], in_[1]}) {
            if (fd >= 0) ::close(fd);
        }
        std::setlocale(LC_CTYPE, locale_.c_str());
    }

    // Presents the adapter and feeds the terminal what was written: the bytes.
    std::string present() {
        presenter_->present(video);
        std::string bytes;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(out_[0], buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        feed(bytes);
        return bytes;
    }
    // Bytes that reach the terminal from elsewhere.
    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // A terminal row as UTF-8, trailing blanks removed.
    std::string row_text(int row) const {
        std::string out;
        for (int c = 0; c < TERMINAL_COLUMNS; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, c}, &cell);
            append_utf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    void write(int column, int row, const std::string& text, std::uint8_t attr = 0x07) {
        for (const char c : text) {
            video.set_cell(column++, row, pc::Cell{static_cast<std::uint8_t>(c), attr});
        }
    }

    pc::VideoAdapter video;

  private:
    std::string locale_;
    int out_[2] = {-1, -1};
    int in_[2] = {-1, -1};
    TermCaps caps_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::unique_ptr<ScreenPresenter> presenter_;
};

TEST_P(Presenter, AChangeInOneRowReachesTheTerminalAndOnlyThatRowIsWritten) {
    for (int row = 0; row < 25; ++row) write(0, row, "row " + std::to_string(row));
    present();
    ASSERT_EQ(row_text(7), "row 7");
    // Something else stands on the terminal's first row now: only a row the presenter writes
    // again would lose it.
    feed("\x1b[1;1Hscribbled");
    write(10, 7, "changed");
    EXPECT_NE(present(), "");
    EXPECT_EQ(row_text(7), "row 7     changed");
    EXPECT_EQ(row_text(0), "scribbled");
    EXPECT_EQ(row_text(8), "row 8");
}

TEST_P(Presenter, EveryWriterOfScreenMemoryReachesTheTerminal) {
    struct Case {
        const char* name;
        std::function<void(pc::VideoAdapter&)> change;
        int row;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"set_cell",
         [](pc::VideoAdapter& v) {
             v.set_cell(1, 4, pc::Cell{'X', 0x1E});
         },
         4, "rXw 4"},
        {"set_char", [](pc::VideoAdapter& v) { v.set_char(0, 24, 'Y'); }, 24, "Yow 24"},
        {"write_byte",
         [](pc::VideoAdapter& v) { v.write_byte(pc::SEGMENT_COLOUR, (9 * 80 + 6) * 2, 'Z'); }, 9,
         "row 9 Z"},
        {"scroll_up", [](pc::VideoAdapter& v) { v.scroll_up(0, 12, 79, 14, 1, 0x07); }, 12,
         "row 13"},
        {"scroll_up, the new bottom row",
         [](pc::VideoAdapter& v) { v.scroll_up(0, 12, 79, 14, 1, 0x07); }, 14, ""},
    };
    for (const Case& c : cases) {
        video.set_mode(pc::MODE_80X25_COLOUR);
        if (GetParam()) video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
        for (int row = 0; row < 25; ++row) write(0, row, "row " + std::to_string(row));
        present();
        c.change(video);
        present();
        EXPECT_EQ(row_text(c.row), c.text) << c.name;
    }
}

TEST_P(Presenter, AModeSetReachesEveryRow) {
    for (int row = 0; row < 25; ++row) write(0, row, "row " + std::to_string(row));
    present();
    video.set_mode(pc::MODE_40X25_COLOUR);
    if (GetParam()) video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
    write(0, 20, "12");
    present();
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(row_text(row), row == 20 ? "12" : "") << "row " << row;
    }
}

TEST_P(Presenter, AChangeTheMarksMissedDoesNotReachTheTerminal) {
    for (int row = 0; row < 25; ++row) write(0, row, "row " + std::to_string(row));
    present();
    // Screen memory written behind the adapter's back (the adapter itself is not const), and a
    // marked change in another row.
    const_cast<std::uint8_t&>(video.memory()[(3 * 80 + 10) * 2]) = 'M';
    write(10, 5, "marked");
    present();
    EXPECT_EQ(row_text(3), "row 3");
    EXPECT_EQ(row_text(5), "row 5     marked");
    // Once its row is marked, the row is composed again from screen memory as it stands.
    write(12, 3, "x");
    present();
    EXPECT_EQ(row_text(3), "row 3     M x");
}

TEST_P(Presenter, ALineGlyphInOneRowMovesTheVerticalLineBelowIt) {
    // 40 columns, doubled: a vertical line takes the half of the corner above it, the right
    // one under a top-left corner, the left one under a top-right corner.
    video.set_mode(pc::MODE_40X25_COLOUR);
    if (GetParam()) video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
    video.set_cell(5, 2, pc::Cell{0xC9, 0x07});  // ╔
    video.set_cell(5, 3, pc::Cell{0xBA, 0x07});  // ║
    present();
    EXPECT_EQ(row_text(2), "           ╔");
    EXPECT_EQ(row_text(3), "           ║");
    video.set_cell(5, 2, pc::Cell{0xBB, 0x07});  // ╗, in row 2 only
    present();
    EXPECT_EQ(row_text(2), "          ╗");
    EXPECT_EQ(row_text(3), "          ║");
}

TEST_P(Presenter, CellsWrittenPastNcursesAreInItsNextRepaint) {
    video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
    for (int row = 0; row < 25; ++row) write(0, row, "row " + std::to_string(row));
    present();
    // Small changes with the cursor hidden go past ncurses, as the time box's do.
    for (const char* text : {"1", "22", "3"}) {
        write(10, 7, text);
        present();
    }
    ASSERT_EQ(row_text(7), "row 7     32");
    // The terminal loses its picture; the cursor shown, ncurses draws again and repaints all
    // from its own picture, which must have the cells written past it.
    feed("\x1b[2J");
    video.set_cursor_shape(6, 7);
    present();
    EXPECT_EQ(row_text(7), "row 7     32");
    EXPECT_EQ(row_text(8), "row 8");
}

INSTANTIATE_TEST_SUITE_P(CursorShownOrHidden, Presenter, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("CursorHidden")
                                                : std::string("CursorShown");
                         });

}  // namespace
}  // namespace nb::host
