// Terminal input of any bytes, cut into reads of any size, arriving at any times: the decoder
// never fails, gives only well-formed events, and what it gives for bytes that arrive together
// does not depend on how the reads cut them. A mouse report read one byte at a time, at any
// gaps, is that report and never typed keys.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "hosts/terminal/input_decoder.hpp"

namespace {

using nb::host::InputDecoder;
using nb::host::InputEvent;

void check(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::key) {
            // A plain key has a code and no scan code; an extended key the other way round.
            if ((e.key.code == 0) == (e.key.scan == 0)) std::abort();
        } else if (e.mouse.column < 0 || e.mouse.row < 0) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses how the rest is cut into reads and how far apart they come.
    const std::uint8_t plan = data[0];
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    const std::vector<InputEvent> whole = nb::host::decode_all(input);
    check(whole);

    // The same bytes, in reads of 1 to 8 bytes, all at the same moment.
    {
        InputDecoder d;
        std::vector<InputEvent> events;
        const std::size_t step = 1 + (plan & 7);
        for (std::size_t i = 0; i < input.size(); i += step) {
            d.feed(input.subspan(i, std::min(step, input.size() - i)), 0, events);
        }
        d.expire(UINT64_MAX / 2, events);
        if (events != whole) std::abort();
    }

    // And with time passing between the reads: any split is fine then, but still well-formed.
    {
        InputDecoder d;
        std::vector<InputEvent> events;
        std::uint64_t now = 0;
        const std::uint64_t gap = (plan >> 3) * 4000ULL;
        for (std::size_t i = 0; i < input.size(); ++i) {
            d.feed(input.subspan(i, 1), now, events);
            now += gap * (input[i] & 3);
            if ((input[i] & 0x40) != 0) d.expire(now, events);
        }
        d.expire(UINT64_MAX / 2, events);
        check(events);
    }

    // A left click, its bytes far apart as the input's bytes say (up to 2.5 s): the click, and
    // before it Escape alone when the report's first gap passed the Escape timeout.
    {
        const std::string report = "\x1b[<0;12;5M";
        InputDecoder d;
        std::vector<InputEvent> events;
        std::uint64_t now = 0;
        for (std::size_t i = 0; i < report.size(); ++i) {
            const auto b = static_cast<std::uint8_t>(report[i]);
            d.feed(std::span(&b, 1), now, events);
            const std::uint64_t gap = i < input.size() ? input[i] * 10'000ULL : 0;
            now += gap;
            if ((plan & 0x80) != 0) d.expire(now, events);
        }
        d.expire(UINT64_MAX / 2, events);
        const InputEvent click =
            InputEvent::of_mouse(nb::host::MouseAction::press, nb::host::MouseButton::left, 11, 4);
        const bool escape_first = events.size() == 2 && events[0] == InputEvent::of_key(27);
        if (events.empty() || events.back() != click || (events.size() == 2 && !escape_first) ||
            events.size() > 2) {
            std::abort();
        }
    }
    return 0;
}
