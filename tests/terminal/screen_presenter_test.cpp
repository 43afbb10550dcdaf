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
#include <random>
#include <stdexcept>
#include <string>

#include "hosts/terminal/terminfo.hpp"
#include "text/cp437.hpp"

namespace nb::host {
namespace {

constexpr int TERMINAL_COLUMNS = 80;
constexpr int TERMINAL_ROWS = 25;

// A presenter on an 80 x 25 xterm whose output goes through a pipe into libvterm.
class ShownTerminal {
  public:
    explicit ShownTerminal(const TermCaps& caps) {
        if (::pipe(out_) != 0 || ::fcntl(out_[0], F_SETFL, O_NONBLOCK) != 0) {
            throw std::runtime_error("pipe");
        }
        vt_ = vterm_new(TERMINAL_ROWS, TERMINAL_COLUMNS);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        presenter_ = std::make_unique<ScreenPresenter>(caps, out_[1]);
        started_ = presenter_->start(TERMINAL_COLUMNS, TERMINAL_ROWS);
    }
    ~ShownTerminal() {
        presenter_.reset();
        vterm_free(vt_);
        for (const int fd : out_) ::close(fd);
    }
    ShownTerminal(const ShownTerminal&) = delete;
    ShownTerminal& operator=(const ShownTerminal&) = delete;

    bool started() const { return started_; }

    // Presents the adapter and feeds the terminal what was written: the bytes.
    std::string present(const pc::VideoAdapter& video) {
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
            const VTermScreenCell cell = this->cell(c, row);
            append_utf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }
    VTermScreenCell cell(int column, int row) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }

  private:
    int out_[2] = {-1, -1};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::unique_ptr<ScreenPresenter> presenter_;
    bool started_ = false;
};

// The cells of two terminals that differ, as "column,row" (character, colours, bold, blink,
// reverse), at most the first few.
std::string cells_apart(const ShownTerminal& a, const ShownTerminal& b) {
    std::string apart;
    int found = 0;
    for (int row = 0; row < TERMINAL_ROWS; ++row) {
        for (int column = 0; column < TERMINAL_COLUMNS; ++column) {
            const VTermScreenCell x = a.cell(column, row);
            const VTermScreenCell y = b.cell(column, row);
            const bool same = x.chars[0] == y.chars[0] && vterm_color_is_equal(&x.fg, &y.fg) &&
                              vterm_color_is_equal(&x.bg, &y.bg) && x.attrs.bold == y.attrs.bold &&
                              x.attrs.blink == y.attrs.blink && x.attrs.reverse == y.attrs.reverse;
            if (!same && found++ < 8) {
                apart += " " + std::to_string(column) + "," + std::to_string(row);
            }
        }
    }
    return apart;
}

// xterm's 256 colours in UTF-8, whatever the terminal the test was started from says.
class Xterm256 : public testing::Test {
  protected:
    void SetUp() override {
        locale_ = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        ::unsetenv("COLORTERM");
        ::unsetenv("STY");
        ::unsetenv("TMUX");
        caps_ = load_term_caps("xterm-256color", STDOUT_FILENO);
        ASSERT_TRUE(caps_.known && caps_.utf8);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, locale_.c_str()); }

    TermCaps caps_;

  private:
    std::string locale_;
};

// One shown terminal, the PC's cursor hidden (as during a turn) or shown where the PC shows it.
class Presenter : public Xterm256, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        Xterm256::SetUp();
        if (HasFatalFailure()) return;
        shown_ = std::make_unique<ShownTerminal>(caps_);
        ASSERT_TRUE(shown_->started());
        if (GetParam()) video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
    }
    void TearDown() override {
        shown_.reset();
        Xterm256::TearDown();
    }

    std::string present() { return shown_->present(video); }
    void feed(const std::string& bytes) { shown_->feed(bytes); }
    std::string row_text(int row) const { return shown_->row_text(row); }

    void write(int column, int row, const std::string& text, std::uint8_t attr = 0x07) {
        for (const char c : text) {
            video.set_cell(column++, row, pc::Cell{static_cast<std::uint8_t>(c), attr});
        }
    }

    pc::VideoAdapter video;

  private:
    std::unique_ptr<ShownTerminal> shown_;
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

TEST_P(Presenter, AChangeBesideTheLastColumnWrittenLandsInItsOwnCell) {
    // The last cell a presentation writes is in the last column, where the terminal waits to
    // wrap with its cursor still on that column: a move back counted from one column further
    // would land a cell short.
    write(0, 5, "row 5");
    present();
    write(79, 5, "X");
    present();
    ASSERT_EQ(row_text(5), "row 5" + std::string(74, ' ') + "X");
    for (const int column : {78, 77, 76, 75}) {
        SCOPED_TRACE(column);
        write(column, 5, "Y");
        present();
        EXPECT_EQ(row_text(5).substr(static_cast<std::size_t>(column)),
                  std::string(static_cast<std::size_t>(79 - column), 'Y') + "X");
    }
}

TEST_F(Xterm256, ChangesPresentedOneAfterAnotherShowWhatAPresenterDrawingAfreshShows) {
    // The game's kinds of screen, 40 columns doubled and 80 single, under a run of changes of
    // every kind (most of them text for text in its attribute, as the time box's, which change
    // in place): after each, the terminal the changes were presented to shows cell for cell what
    // a new presenter draws of the screen as it stands.
    const std::array<std::uint8_t, 14> codes = {'0', '5',  '9',  '.',  'a',  ' ',  ' ',
                                                0,   0xBA, 0xCD, 0xC9, 0xBB, 0xDB, 0xDE};
    const std::array<std::uint8_t, 3> attrs = {0x1F, 0x1E, 0x4F};
    for (const std::uint8_t mode : {pc::MODE_40X25_COLOUR, pc::MODE_80X25_COLOUR}) {
        std::mt19937 random(mode);
        pc::VideoAdapter video;
        video.set_mode(mode);
        video.set_cursor_shape(pc::CURSOR_HIDDEN_BIT, 0);
        const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
        for (int row = 0; row < video.rows(); ++row) {
            for (int column = 0; column < video.columns(); ++column) {
                video.set_cell(column, row, {pick(codes), pick(attrs)});
            }
        }
        ShownTerminal changed(caps_);
        ASSERT_TRUE(changed.started());
        changed.present(video);
        for (int step = 0; step < 300; ++step) {
            for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
                const int column =
                    static_cast<int>(random() % static_cast<unsigned>(video.columns()));
                const int row = static_cast<int>(random() % 25);
                const pc::Cell was = video.cell(column, row);
                if (random() % 4 != 0) {
                    video.set_cell(column, row,
                                   {static_cast<std::uint8_t>('0' + random() % 10), was.attr});
                } else {
                    video.set_cell(column, row, {pick(codes), pick(attrs)});
                }
            }
            changed.present(video);
            ShownTerminal afresh(caps_);
            ASSERT_TRUE(afresh.started());
            afresh.present(video);
            ASSERT_EQ(cells_apart(changed, afresh), "")
                << "mode " << int{mode} << ", step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(CursorShownOrHidden, Presenter, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("CursorHidden")
                                                : std::string("CursorShown");
                         });

}  // namespace
}  // namespace nb::host
