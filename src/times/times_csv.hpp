// A player's times as CSV: one line for each turn that ended with a hit.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.hpp"

namespace nb::times {

struct TimesRow {
    pc::LocalTime began;                // local date and time the turn's clock reading gave
    int turn = 0;                       // the turn's number in the run, from 1
    int target = 0;                     // the number to find
    std::int32_t shown_hundredths = 0;  // the time the game showed, as the best-time box has it
    std::uint64_t exact_us = 0;         // from the turn's clock reading to the press's own time
    int wrong_presses = 0;              // presses the game buzzed at before the hit
};

// The header line and a row's line, each with its line end.
std::string times_csv_header();
std::string times_csv_line(const TimesRow& row);

}  // namespace nb::times
