#include "hosts/terminal/input_decoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nb::host {
namespace {

using E = InputEvent;
using A = MouseAction;
using B = MouseButton;

std::uint8_t sc(Scan s) {
    return pc::key_entry(s)->scan;
}
E key(std::uint8_t code) {
    return E::of_key(code);
}
E ext(Scan s) {
    return E::of_key(0, sc(s));
}
E alt(std::uint8_t scan) {
    return E::of_key(0, scan);
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Fed whole at one moment, then left to time out.
std::vector<E> whole(const std::string& input) {
    return decode_all(bytes_of(input));
}

// Fed one byte at a time, 1 ms apart (well inside the Escape timeout), then left to time out.
std::vector<E> bytewise(const std::string& input) {
    InputDecoder d;
    std::vector<E> out;
    std::uint64_t t = 0;
    for (const char c : input) {
        const auto b = static_cast<std::uint8_t>(c);
        d.feed(std::span(&b, 1), t, out);
        t += 1000;
    }
    d.expire(t + 10'000'000, out);
    return out;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<E> events;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"text", "a7 ~", {key('a'), key('7'), key(' '), key('~')}},
        {"enter as CR and as LF", "\r\n", {key(13), key(13)}},
        {"backspace as DEL and as ^H", "\x7f\x08", {key(8), key(8)}},
        {"ctrl-c is a key in raw mode", "\x03", {key(3)}},
        {"ctrl-space gives nothing", std::string(1, '\0'), {}},
        {"lone escape", "\x1b", {key(27)}},
        {"two escapes", "\x1b\x1b", {key(27), key(27)}},
        {"Alt+letter, either case",
         "\x1b"
         "x\x1b"
         "A\x1bq",
         {alt(0x2D), alt(0x1E), alt(0x10)}},
        {"Alt+digit and its shifted character",
         "\x1b"
         "1\x1b!\x1b"
         "0\x1b=",
         {alt(0x78), alt(0x78), alt(0x81), alt(0x83)}},
        {"Alt+punctuation", "\x1b;\x1b/\x1b`\x1b{", {alt(0x27), alt(0x35), alt(0x29), alt(0x1A)}},
        {"Alt+Enter, Alt+Backspace, Alt+Tab",
         "\x1b\r\x1b\x7f\x1b\t",
         {alt(0x1C), alt(0x0E), alt(0xA5)}},
        // The PC's 0/1Bh would read as Escape at its second code.
        {"Alt+] gives nothing", "\x1b]\x1b}", {}},
        // GNU screen holds a lone Escape back and sends it with the next key.
        {"Escape and a key the PC has no Alt code for are two keys",
         "\x1b \x1bé\x1b\x03",
         {key(27), key(' '), key(27), key(0x82), key(27), key(3)}},
        {"Escape and Ctrl+Space: Escape alone", std::string("\x1b\0", 2), {key(27)}},
        {"Alt+O when nothing follows", "\x1bO", {alt(0x18)}},
        {"UTF-8 that code page 437 has", "é½░", {key(0x82), key(0xAB), key(0xB0)}},
        {"UTF-8 it lacks is dropped", "€a✓", {key('a')}},
        {"broken UTF-8 is dropped", "\xC3(\xE2\x82", {key('(')}},
        {"overlong UTF-8 is dropped", "\xC0\xAF\xE0\x80\xAFz", {key('z')}},
        {"surrogates and values past U+10FFFF are dropped",
         "\xED\xA0\x80\xF4\x90\x80\x80y",
         {key('y')}},
        {"F5 to FF start nothing",
         "\xF5\xF8\xFB"
         "a\xFE\xFF",
         {key('a')}},
        {"cursor keys, CSI and SS3",
         "\x1b[A\x1bOB\x1b[C\x1bOD",
         {ext(Scan::up), ext(Scan::down), ext(Scan::right), ext(Scan::left)}},
        {"keys with modifiers", "\x1b[1;5A\x1b[3;2~", {ext(Scan::up), ext(Scan::del)}},
        {"editing keys",
         "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {ext(Scan::home), ext(Scan::end), ext(Scan::home), ext(Scan::end), ext(Scan::insert),
          ext(Scan::del), ext(Scan::page_up), ext(Scan::page_down)}},
        {"F1-F4 as SS3",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {ext(Scan::f1), ext(Scan::f2), ext(Scan::f3), ext(Scan::f4)}},
        {"F5-F12",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {ext(Scan::f5), ext(Scan::f6), ext(Scan::f7), ext(Scan::f8), ext(Scan::f9), ext(Scan::f10),
          ext(Scan::f11), ext(Scan::f12)}},
        {"Linux console F1", "\x1b[[A", {ext(Scan::f1)}},
        {"unknown sequences give nothing", "\x1b[200~\x1b[?1;2c\x1b[99~q", {key('q')}},
        {"SGR press and release",
         "\x1b[<0;12;5M\x1b[<0;12;5m",
         {E::of_mouse(A::press, B::left, 11, 4), E::of_mouse(A::release, B::left, 11, 4)}},
        {"SGR right and middle",
         "\x1b[<2;1;1M\x1b[<1;80;24M",
         {E::of_mouse(A::press, B::right, 0, 0), E::of_mouse(A::press, B::middle, 79, 23)}},
        {"SGR motion with the left button",
         "\x1b[<32;3;4M",
         {E::of_mouse(A::motion, B::left, 2, 3)}},
        {"SGR wheel is ignored", "\x1b[<64;3;4M\x1b[<65;3;4M", {}},
        {"SGR with modifiers", "\x1b[<16;3;4M", {E::of_mouse(A::press, B::left, 2, 3)}},
        {"SGR with a zero position is dropped", "\x1b[<0;0;4M", {}},
        {"X10 press and release",
         "\x1b[M +%\x1b[M#+%",
         {E::of_mouse(A::press, B::left, 10, 4), E::of_mouse(A::release, B::none, 10, 4)}},
        {"X10 at column 200", "\x1b[M\x20\xE8\x21", {E::of_mouse(A::press, B::left, 199, 0)}},
        {"X10 motion", "\x1b[M@!!", {E::of_mouse(A::motion, B::left, 0, 0)}},
        {"a control byte breaks a sequence", "\x1b[1\x03", {key(3)}},
        {"an overlong sequence is skipped to its end",
         "\x1b[" + std::string(40, '1') + "~k",
         {key('k')}},
    };
    return table;
}

TEST(InputDecoder, DecodesWholeAndOneByteAtATime) {
    for (const Case& c : cases()) {
        EXPECT_EQ(whole(c.input), c.events) << c.name << " (whole)";
        EXPECT_EQ(bytewise(c.input), c.events) << c.name << " (one byte at a time)";
    }
}

TEST(InputDecoder, EscapeWaitsForItsTimeout) {
    InputDecoder d({}, 25'000, 500'000);
    std::vector<E> out;
    const std::uint8_t esc = 0x1B;
    d.feed(std::span(&esc, 1), 1'000'000, out);
    EXPECT_EQ(d.deadline_us(), 1'025'000u);
    d.expire(1'024'999, out);
    EXPECT_TRUE(out.empty());
    d.expire(1'025'000, out);
    EXPECT_EQ(out, std::vector<E>{key(27)});
    EXPECT_FALSE(d.waiting());
}

TEST(InputDecoder, ALoneEscapeCountsWellWithinATenthOfASecondByDefault) {
    // The decoder as the terminal host makes it: a player's Escape ends the game at once, not
    // when a sequence could no longer come.
    InputDecoder d;
    std::vector<E> out;
    const std::uint8_t esc = 0x1B;
    d.feed(std::span(&esc, 1), 0, out);
    EXPECT_LE(d.deadline_us(), 100'000u);
    d.expire(100'000, out);
    EXPECT_EQ(out, std::vector<E>{key(27)});
}

// A keyboard flush takes a lone Escape before its timeout; a sequence under way waits on.
TEST(InputDecoder, AFlushGivesUpALoneEscapeOnly) {
    InputDecoder d({}, 25'000, 500'000);
    std::vector<E> out;
    d.feed(bytes_of("\x1b"), 0, out);
    d.give_up_escape(out);
    EXPECT_EQ(out, std::vector<E>{key(27)});
    EXPECT_FALSE(d.waiting());
    // As after an Escape that timed out, the rest of a mouse report it began is still the report.
    out.clear();
    d.feed(bytes_of("[<0;12;5M"), 1000, out);
    EXPECT_EQ(out, std::vector<E>{E::of_mouse(A::press, B::left, 11, 4)});

    out.clear();
    d.feed(bytes_of("\x1b[<0;1"), 2000, out);
    d.give_up_escape(out);
    EXPECT_TRUE(out.empty());
    d.feed(bytes_of("2;5M"), 3000, out);
    EXPECT_EQ(out, std::vector<E>{E::of_mouse(A::press, B::left, 11, 4)});
}

// Bytes fed at the given times (µs), then left to time out.
struct Timed {
    std::uint64_t at_us;
    std::string bytes;
};
std::vector<E> timed(const std::vector<Timed>& reads) {
    InputDecoder d({}, 25'000, 500'000);
    std::vector<E> out;
    for (const Timed& r : reads) d.feed(bytes_of(r.bytes), r.at_us, out);
    d.expire(reads.back().at_us + 10'000'000, out);
    return out;
}

TEST(InputDecoder, EscapeAndAKeyTooLateAreTwoKeys) {
    EXPECT_EQ(timed({{0, "\x1b"}, {30'000, "a"}}), (std::vector<E>{key(27), key('a')}));
    EXPECT_EQ(timed({{0, "\x1b"}, {24'999, "a"}}), std::vector<E>{alt(0x1E)});
    EXPECT_EQ(timed({{0, "\x1b"}, {30'000, "[A"}}), (std::vector<E>{key(27), key('['), key('A')}));
}

// A mouse report cut into single bytes, each read far apart: whatever the gap, its tail never
// becomes keys. Where the gap after ESC passes the Escape timeout, Escape is given (it cannot be
// told from a lone Escape) and the report still follows.
TEST(InputDecoder, AMouseReportCutAnywhereIsNeverTyped) {
    const E click = E::of_mouse(A::press, B::left, 11, 4);
    for (const std::string report : {"\x1b[<0;12;5M", "\x1b[M +%"}) {
        const E expected = report[2] == '<' ? click : E::of_mouse(A::press, B::left, 10, 4);
        for (const std::uint64_t gap_us : {1'000ULL, 30'000ULL, 600'000ULL, 60'000'000ULL}) {
            std::vector<Timed> reads;
            for (std::size_t i = 0; i < report.size(); ++i) {
                reads.push_back({i * gap_us, report.substr(i, 1)});
            }
            std::vector<E> want{expected};
            if (gap_us > 25'000) want.insert(want.begin(), key(27));
            EXPECT_EQ(timed(reads), want) << "gap " << gap_us << " us, report " << report.substr(1);
        }
    }
    // Cut once, the two pieces far apart, wherever the cut falls.
    const std::string report = "\x1b[<0;12;5M";
    for (std::size_t cut = 1; cut < report.size(); ++cut) {
        const auto events = timed({{0, report.substr(0, cut)}, {5'000'000, report.substr(cut)}});
        const std::vector<E> want =
            cut == 1 ? std::vector<E>{key(27), click} : std::vector<E>{click};
        EXPECT_EQ(events, want) << "cut after " << cut << " bytes";
    }
}

TEST(InputDecoder, ABracketTypedAfterALoneEscapeIsAKey) {
    EXPECT_EQ(timed({{0, "\x1b"}, {30'000, "["}, {40'000, "y"}}),
              (std::vector<E>{key(27), key('['), key('y')}));
}

TEST(InputDecoder, AnUnfinishedReportWaitsAndEndsAtAByteNoSequenceHolds) {
    InputDecoder d({}, 25'000, 500'000);
    std::vector<E> out;
    d.feed(bytes_of("\x1b[<0;1"), 0, out);
    EXPECT_EQ(d.deadline_us(), std::nullopt);
    d.expire(3'600'000'000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.waiting());
    d.feed(bytes_of("\ry"), 3'600'000'000, out);
    EXPECT_EQ(out, (std::vector<E>{key(13), key('y')}));
    EXPECT_FALSE(d.waiting());
}

TEST(InputDecoder, TerminalKeyStringsComeFirst) {
    // A terminal whose entry says ESC [ 2 5 ~ is F1 (as some do).
    InputDecoder d({{"\x1b[25~", Scan::f1}, {"plain", Scan::f2}});
    std::vector<E> out;
    d.feed(bytes_of("\x1b[25~\x1b[24~"), 0, out);
    EXPECT_EQ(out, (std::vector<E>{ext(Scan::f1), ext(Scan::f12)}));
}

// Inputs the fuzzer once found troublesome: well-formed events, the same whether the bytes come
// whole or one at a time.
TEST(InputDecoder, FuzzRegressions) {
    const std::filesystem::path dir(NUMBLITZ_FUZZ_REGRESSIONS);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename() == ".keep") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), {});
        const std::vector<E> events = whole(data);
        EXPECT_EQ(bytewise(data), events) << entry.path();
        for (const E& e : events) {
            if (e.kind == E::Kind::key) {
                EXPECT_NE(e.key.code == 0, e.key.scan == 0) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace nb::host
