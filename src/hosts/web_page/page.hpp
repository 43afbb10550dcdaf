// The page the program runs in, as the browser host sees it: input the page has taken, the one
// wait the program makes, the picture and the console area shown to the player, and the audio
// clock the speaker is scheduled on. The page's side is web/page.js.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/text_picture.hpp"

namespace nb::web {

// What the page took from the player, oldest first.
struct PageEvent {
    enum class Kind : std::uint8_t {
        key,           // code, scan: the PC's key, as page_keys gave it to the page
        pointer_move,  // x, y: the pointer over the picture, in the picture's device pixels
        pointer_down,  // button (0 left, 1 middle, 2 right, as the page numbers them), x, y
        pointer_up,    // button (-1: every button), x, y
        break_key,     // Ctrl and Pause/Break together
    };
    Kind kind = Kind::key;
    int code = 0;
    int scan = 0;
    int button = 0;
    int x = 0;
    int y = 0;
    int width = 0;  // the picture's size on the screen in device pixels when the event came
    int height = 0;
    double time_ms = 0;  // the event's timeStamp, on the page's performance.now() clock
};

// Waits until the page has input for the program or timeout_ms has passed, letting the page
// run meanwhile; a negative timeout waits for input only. Returns at once, without giving
// the page a turn, when input is already waiting. True when input is waiting.
bool wait_for_page(double timeout_ms);

// Lets the page run once (its input handlers, its drawing) and comes straight back.
void give_page_a_turn();

bool page_has_input();
// The oldest event not yet taken; false when there is none.
bool take_page_event(PageEvent& event);

// The page's performance.now(), in ms.
double page_now_ms();

// The picture's pixels (PixelOrder::rgba_bytes) changed in `rects`: the page copies them to its
// canvas at its next animation frame. The pixels stay where they are until the program ends.
void show_picture(const host::Frame& frame, std::span<const host::Rect> rects);
// The host's own screen: plain text in the page's console area, replacing what it showed.
void show_console_text(const std::string& utf8);
void ring_page_bell();
// The picture last shown is the first full game board: the page notes when it is drawn.
void mark_first_board();
// The program's clock reading that stood for clock_us (and was taken at taken_us) timed a press
// whose event came at event_us, all on the monotonic clock: kept by the page for web/measure.
void record_click(std::uint64_t clock_us, std::uint64_t event_us, std::uint64_t taken_us);
// The program has ended with exit_code.
void report_exit(int exit_code);

// The page's audio clock (AudioContext.currentTime, in s) once the player has let the page make
// sound; nothing before.
std::optional<double> page_audio_time();
// The speaker plays hz (0: falls silent) from audio_s on the audio clock.
void schedule_tone(double audio_s, std::uint16_t hz);

}  // namespace nb::web
