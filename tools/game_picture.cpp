/*
 * Obtains a picture of the game by really playing it on a script host up to the first board, and
 * cuts and scales pieces of that picture. The drawing happens in a callback inside the game's run,
 * which Escape then ends.
 */
#include "game_picture.hpp"

#include <exception>

#include "hosts/script/script_host.hpp"
#include "windows/window_table.hpp"

namespace nb::tools {

std::string draw_game_screen(host::TextPicture& picture) {
    host::ScriptHost game;
    bool drawn = false;
    // A turn reads the mouse only once its board is painted.
    game.on_sync = [&](host::ScriptHost& s, pc::SyncReason why) {
        // After the Escape is typed the game may poll again; `drawn` keeps the first picture and a
        // single Escape.
        if (drawn || why != pc::SyncReason::poll ||
            s.pc().poll_source() != pc::Machine::PollSource::mouse) {
            return;
        }
        (void)picture.render(s.pc().video(), s.pc().mouse(), host::BlinkPhases{});
        drawn = true;
        s.type("\x1b");
    };
    try {
        const int exit_code = game.run();
        // Checked before the exit code, because without a board the picture is unusable even after
        // an exit with 0.
        if (!drawn) return "the game ended before its board showed";
        if (exit_code != 0) return "the game ended with exit code " + std::to_string(exit_code);
    } catch (const std::exception& e) {
        return std::string("the game did not run to its end: ") + e.what();
    }
    return "";
}

host::Rect board_area() {
    // Window 1 is the grid's upper left cell, window 16 its lower right; 1-based frame corners.
    const WindowRec& first = window_rec(1);
    const WindowRec& last = window_rec(16);
    constexpr int cell_width = host::PICTURE_WIDTH / 40;
    // Corners are inclusive, hence the + 1. Window 1 starts at column 1, row 5, so the area begins
    // at x = 0, four text rows down.
    return {(first.x1 - 1) * cell_width, (first.y1 - 1) * host::CELL_HEIGHT,
            (last.x2 - first.x1 + 1) * cell_width, (last.y2 - first.y1 + 1) * host::CELL_HEIGHT};
}

std::vector<std::uint32_t> scaled(const host::Frame& frame, const host::Rect& from, int width,
                                  int height) {
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Multiplying first keeps the fraction until the division: row 255 of 256 from 100 source
        // rows is 255 * 100 / 256 = 99, the last one.
        const int source_y = from.y + y * from.height / height;
        for (int x = 0; x < width; ++x)
            out.push_back(frame.at(from.x + x * from.width / width, source_y));
    }
    return out;
}

}  // namespace nb::tools
