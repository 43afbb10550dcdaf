/*
 * Passes each row of the turn times to the page's script as a CSV line, and the header at the end
 * if the game is over.
 */
#include "hosts/web/page_times.hpp"

#include <emscripten.h>

#include <string>

#include "times/times_csv.hpp"

// The imports from web/times.js.

// clang-format off
EM_JS(void, nb_times_row, (const char* line, int turn, int shown_hundredths), {
    nbTimes.row(UTF8ToString(line), turn, shown_hundredths);
});
EM_JS(void, nb_times_show, (const char* header), {
    nbTimes.show(UTF8ToString(header));
});
// clang-format on

namespace nb::web {

PageTimes::PageTimes(const host::Session& session, host::SessionClock& clock)
    : times_(session, clock,
             [](const times::TimesRow& row) {
                 // The temporary string lives until the call returns, and UTF8ToString has made
                 // its own copy by then.
                 nb_times_row(times::times_csv_line(row).c_str(), row.turn,
                              static_cast<int>(row.shown_hundredths));
             }),
      listening_(&times_) {}

void PageTimes::program_ended() {
    if (times_.game_over()) nb_times_show(times::times_csv_header().c_str());
}

}  // namespace nb::web
