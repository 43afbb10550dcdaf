/*
 * Decides from the stored arguments whether the run shows help, and writes the help and
 * invalid-switch screens. set_arguments has to come first; parse_switches then clears the help
 * flag and scans the slash arguments, so check_help_argument, which can set the flag but not clear
 * it, must run after it. Both screens begin with the same cleared screen and identification rows.
 */
#include "run/command_line.hpp"

#include <array>
#include <utility>

#include "devices/console.hpp"
#include "devices/mouse_video.hpp"
#include "run/banner.hpp"

namespace nb {

bool help_requested = false;
bool help_shown = false;

namespace {

std::vector<Text> arguments;

const std::array<Text, 2> valid_switches = {"/?", "/h"};

bool is_switch(const Text& argument) {
    return !argument.empty() && argument[0] == '/';
}

// The cleared 80-column screen in yellow on black, the identification rows and an empty row.
void start_report() {
    set_text_mode(3);
    colors_plain();
    write_identification();
    write_line_end();
}

void report_invalid_switch(const Text& argument) {
    start_report();
    write_text("Invalid switch " + argument);
    write_line_end();
    beep();
    halt(0);
}

}  // namespace

void set_arguments(std::vector<Text> args) {
    for (Text& a : args) a = short_text(a);
    arguments = std::move(args);
}

void parse_switches() {
    help_requested = false;
    for (const Text& argument : arguments) {
        // Lower case lets "/H" match "/h"; the report below still gets the argument in its stored
        // spelling.
        const Text t = lower_text(argument);
        if (!is_switch(t)) continue;
        bool valid = false;
        for (const Text& s : valid_switches) valid = valid || t == s;
        if (!valid) report_invalid_switch(argument);
        help_requested = true;  // both valid switches ask for help
    }
}

void check_help_argument() {
    for (const Text& argument : arguments) {
        if (is_switch(argument)) continue;
        if (argument == "?") help_requested = true;
        // The first argument without a slash decides alone: "/h ?" reaches the "?", while "x ?"
        // stops at "x".
        return;
    }
}

void write_usage() {
    write_text("Usage: NUMBLITZ [?|/?|/h]");
    write_line_end();
    // The 14 spaces and "Help " fill 19 columns, so the two line characters land in columns 20 and
    // 21, under the "/?" of the row above.
    write_text(Text(14, ' ') + "Help " + "\xC4\xD9");
    write_line_end();
}

void show_help() {
    start_report();
    write_usage();
    write_line_end();
    for (const char* line : {
             "I wished to try out some Vellum Quill mouse programming routines. I",
             "wrote this very simple reaction time game as a test. You are shown in",
             "the upper right box a number and you have to click the same number on",
             "the grid as quickly as possible. That is all there is to this game.",
         }) {
        write_text(line);
        write_line_end();
    }
    help_shown = true;
}

}  // namespace nb
