#include "run/lifecycle.hpp"

#include <memory>
#include <utility>

#include "clock/date_texts.hpp"
#include "clock/day_time.hpp"
#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "game/turns.hpp"
#include "run/banner.hpp"
#include "run/command_line.hpp"

namespace nb {

namespace {

constexpr std::uint32_t SNAPSHOT_BYTES = sizeof(ScreenSnapshot);  // 4002

// The run's state: its start time and the one screen snapshot, held until the process ends.
DayTime start_time = 0;
std::unique_ptr<ScreenSnapshot> saved_screen;

// The seed is the time of day in hundredths of a second.
std::uint32_t clock_seed() {
    const ClockTime t = get_time();
    return ((t.hour * 60U + t.minute) * 60U + t.second) * 100U + t.hundredths;
}

void start_up_and_play() {
    start_time = seconds_of_day();
    check_memory(PROGRAM_NAME, PROGRAM_VERSION, PROGRAM_DATE);
    save_screen(*saved_screen);
    parse_switches();
    check_help_argument();
    // No self-integrity check of the program file: the program is not a file that can be
    // altered in that sense here.
    if (help_requested) {
        show_help();
        halt(0);
    }
    set_text_mode(1);
    colors_board();
    clear_window();
    mouse_reset();
    mouse_move_to(0, 78);
    mouse_show();
    cursor_hide();
    bright_backgrounds_on();
    seed_random(clock_seed());
    flush_keyboard();
    play_turns();
}

void shut_down() {
    blink_on();
    cursor_restore();
    set_text_mode(3);
    colors_plain();
    mouse_hide();
    restore_screen(*saved_screen);
    write_line_end();
    write_identification();
    write_line_end();
    write_text(" Bye, bye ...  ");
    write_date_time();
    write_text("   ");
    write_elapsed(start_time);
    write_line_end();
}

}  // namespace

void check_memory(const Text& name, const Text& version, const Text& date) {
    if (largest_free_block() <= SNAPSHOT_BYTES + MEMORY_MARGIN) {
        write_banner(name, version, date);
        write_text(contact_line());
        write_line_end();
        beep();
        write_line_end();
        write_text("OUT OF MEMORY");
        write_line_end();
        halt(0);
    }
    saved_screen = std::make_unique<ScreenSnapshot>();
}

int run_program(pc::Machine& pc, std::vector<Text> arguments) {
    bind_machine(pc);
    console_start();
    reset_game_state();
    help_requested = false;
    help_shown = false;
    saved_screen.reset();
    set_arguments(std::move(arguments));
    int exit_code = 0;
    try {
        start_up_and_play();
        shut_down();
    } catch (const ProgramStop& stop) {
        exit_code = stop.exit_code;
    }
    process_end();
    return exit_code;
}

}  // namespace nb
