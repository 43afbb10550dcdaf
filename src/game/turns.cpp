#include "game/turns.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "clock/day_time.hpp"
#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "game/board.hpp"
#include "game/chance.hpp"
#include "game/turn_listener.hpp"
#include "sound/notes.hpp"
#include "windows/window_prompt.hpp"
#include "windows/window_table.hpp"
#include "windows/window_text.hpp"

namespace nb {

namespace {

constexpr double NO_BEST_TIME = 1E38;  // above any real turn time
constexpr double SECONDS_PER_DAY = 86400;
constexpr std::uint8_t KEY_ESCAPE = 27;
constexpr std::uint16_t LEFT_BUTTON_ALONE = 1;

Text integer_text(std::int16_t n) {
    return std::to_string(n);
}

// Two decimals, halves away from zero: 0.05, 3.30, 61.70.
Text time_text(double t) {
    return real_text(t, 0, 2);
}

// The time box is rewritten only when the value shown is more than TIME_BOX_SLACK hundredths
// off. Both values are differences of clock readings in whole hundredths, so their difference is
// counted in whole hundredths: one hundredth off, however the floating-point sum came out, is
// not more.
constexpr double TIME_BOX_SLACK = 1;

double hundredths_behind(double elapsed, double shown_time) {
    return std::round((elapsed - shown_time) * 100);
}

bool time_box_behind(double elapsed, double shown_time) {
    return std::fabs(hundredths_behind(elapsed, shown_time)) > TIME_BOX_SLACK;
}

// Hundredths from this reading of the clock until the box next falls behind: the first moment
// the screen can change without input.
std::int16_t time_box_unchanged_for(double elapsed, double shown_time) {
    const double behind = std::clamp(hundredths_behind(elapsed, shown_time), 0.0, TIME_BOX_SLACK);
    return static_cast<std::int16_t>(TIME_BOX_SLACK + 1 - behind);
}

// A number after `blanks` blanks. Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict)
// about the inlined copy of a literal prefixed to a temporary string.
Text after_blanks(std::size_t blanks, std::int16_t n) {
    Text text(blanks, ' ');
    text += integer_text(n);
    return text;
}

// The 16 cells with one blank line and then the number, and the target box.
void show_turn(std::int16_t target) {
    for (std::int16_t i = 1; i <= CELL_COUNT; ++i) {
        window_clear(i);
        window_write(i, " ");
        window_write(i, after_blanks(1, board[static_cast<std::size_t>(i - 1)]));
    }
    window_clear(WIN_TARGET);
    window_write(WIN_TARGET, " ");
    window_write(WIN_TARGET, after_blanks(3, target));
}

// The time text's value in hundredths: the same rounding, halves away from zero.
std::int32_t hundredths_of(double t) {
    return static_cast<std::int32_t>(std::lround(t * 100));
}

void tell_run_ended() {
    if (TurnListener* listener = turn_listener()) listener->run_ended();
}

}  // namespace

void reset_game_state() {
    reset_window_lines();
    reset_board();
}

std::int16_t cell_at(std::uint16_t row, std::uint16_t column) {
    std::int16_t result = NO_CELL;
    for (std::int16_t i = 1; i <= CELL_COUNT; ++i) {
        const WindowRec& w = window_rec(i);
        // Screen columns x1 + 1 to x2 - 1 are the column values 2 x1 to 2 x2 - 3; screen rows
        // y1 + 1 to y2 - 1 the row values y1 to y2 - 2.
        if (column >= 2 * w.x1 && column < 2 * w.x2 - 2 && row >= w.y1 && row < w.y2 - 1) {
            result = i;
        }
    }
    return result;
}

void play_turns() {
    draw_board();
    draw_title();
    double best_time = NO_BEST_TIME;
    bool again = true;
    int turn = 0;
    while (again) {
        // The clock starts before the target is drawn: drawing counts as the player's time.
        const DayTime turn_start = seconds_of_day();
        double shown_time = 0;
        const std::int16_t target = random_between(0, 15);
        ++turn;
        if (TurnListener* listener = turn_listener()) listener->turn_began(turn, target);
        shuffle_board(board);
        show_turn(target);
        flush_keyboard();
        std::uint8_t last_key = 0;

        bool hit = false;
        while (!hit && last_key != KEY_ESCAPE) {
            hit = false;
            double elapsed = seconds_of_day() - turn_start;
            if (elapsed < 0) elapsed += SECONDS_PER_DAY;  // the turn crossed midnight
            if (time_box_behind(elapsed, shown_time)) {
                window_clear(WIN_TIME);
                window_write(WIN_TIME, time_text(elapsed));
                shown_time = elapsed;
            }
            screen_unchanged_for(time_box_unchanged_for(elapsed, shown_time));
            std::uint16_t row = 0;
            std::uint16_t column = 0;
            std::uint16_t buttons = 0;
            mouse_read(row, column, buttons);
            const std::int16_t cell = cell_at(row, column);
            if (buttons == LEFT_BUTTON_ALONE) {
                if (cell != NO_CELL && board[static_cast<std::size_t>(cell - 1)] == target) {
                    if (elapsed < best_time) best_time = elapsed;
                    window_clear(WIN_BEST);
                    window_write(WIN_BEST, time_text(best_time));
                    hit = true;
                    if (TurnListener* listener = turn_listener()) {
                        listener->hit(hundredths_of(elapsed));
                    }
                    hit_jingle();
                } else {
                    if (TurnListener* listener = turn_listener()) listener->wrong_press();
                    miss_buzz();
                }
            }
            // One character a pass; only Escape means anything here.
            if (key_pressed()) last_key = read_key();
        }

        window_clear(WIN_AGAIN);
        if (last_key == KEY_ESCAPE) {
            tell_run_ended();
            return;
        }
        Text answer;
        window_prompt(WIN_AGAIN, "y/n?", answer);
        again = lower_text(answer) == "y";
        window_clear(WIN_AGAIN);
    }
    tell_run_ended();
}

}  // namespace nb
