// The program's entry point in a page: the page's address (web/page.js hands its query over as
// the one argument) as the command line, the browser host as the world. Also what the page asks
// of the program while it runs: the PC's keys for its key events, the picture's fit to the
// window, the blink after the program's end, and a read-only text view of the PC's screen.
#include <emscripten.h>

#include <array>
#include <string>
#include <vector>

#include "hosts/web/web_host.hpp"
#include "hosts/web_parts/page_address.hpp"
#include "hosts/web_parts/page_keys.hpp"
#include "picture/picture_layout.hpp"

namespace {

nb::web::WebHost* running_host = nullptr;

// Where the page writes a key event's key and code names (UTF-8, NUL-ended) for nb_web_key.
constexpr int KEY_NAME_BYTES = 64;
std::array<char, 2 * KEY_NAME_BYTES> key_names{};

std::string screen_text;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* nb_web_key_names() {
    return key_names.data();
}

// The PC's key for the key event whose names are in nb_web_key_names(): code + 256 * scan, or
// -1 when the PC's keyboard has none for it (the page then leaves the event to the browser).
EMSCRIPTEN_KEEPALIVE int nb_web_key(int ctrl, int alt) {
    key_names[KEY_NAME_BYTES - 1] = '\0';
    key_names[2 * KEY_NAME_BYTES - 1] = '\0';
    const nb::web::PageKey key{key_names.data(), key_names.data() + KEY_NAME_BYTES, ctrl != 0,
                               alt != 0};
    const auto entry = nb::web::key_entry_for(key);
    if (!entry) return -1;
    return entry->code + 256 * entry->scan;
}

// The picture's size in an area of width x height device pixels (see picture_layout.hpp).
EMSCRIPTEN_KEEPALIVE int nb_web_fit_width(int width, int height) {
    return nb::host::fit_picture(width, height).width;
}
EMSCRIPTEN_KEEPALIVE int nb_web_fit_height(int width, int height) {
    return nb::host::fit_picture(width, height).height;
}

// After the program's end: the last picture at the blink's phase now; ms to the next change, or
// -1 when there is no picture.
EMSCRIPTEN_KEEPALIVE double nb_web_blink_after_end() {
    return running_host != nullptr ? running_host->blink_after_end() : -1;
}

// The PC's screen as UTF-8 text, a line a row; empty before the program runs.
EMSCRIPTEN_KEEPALIVE const char* nb_web_screen_text() {
    screen_text = running_host != nullptr ? running_host->screen_text() : std::string();
    return screen_text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    static nb::web::WebHost host;
    running_host = &host;
    return host.run(nb::web::arguments_from_query(argc > 1 ? argv[1] : ""));
}
