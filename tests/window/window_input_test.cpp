// The window host's input: SDL events pushed into SDL's queue, taken by the host as the
// session's input in the PC's terms, and the window's own events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/window/window_host.hpp"
#include "pc/registers.hpp"
#include "session/real_clock.hpp"
#include "window/sdl_fixture.hpp"

namespace nb::test {
namespace {

using host::SessionInput;

// A speaker output that notes the bells it is given.
class NotingSpeaker final : public host::SpeakerOutput {
  public:
    void changes(std::span<const pc::SpeakerChange>, std::uint64_t) override {}
    void bell(std::uint64_t now_us) override { bells.push_back(now_us); }
    void finish(std::uint64_t) override {}
    std::vector<std::uint64_t> bells;
};

// A clock that stands still where the test puts it: the host's waits end at once when their end
// has come, so a test sees the frames of any moment however slow the machine.
class StillClock final : public host::SessionClock {
  public:
    std::uint64_t now_us() override { return now; }
    pc::LocalTime local_time_before(std::uint64_t) override { return {}; }
    std::uint64_t next_hundredth_us(std::uint64_t after_us) override {
        return after_us - after_us % 10'000 + 10'000;
    }
    std::uint64_t now = 1'000'000;
};

class WindowInput : public SdlTest {
  protected:
    void SetUp() override {
        SdlTest::SetUp();
        if (HasFatalFailure()) return;
        open(nullptr);
    }
    // A host on `clock` (the real clock when none) with the game's screen in its window.
    void open(host::SessionClock* clock) {
        host.reset();
        host.emplace(*sdl, host::WindowOptions{false, 720, 540}, &speaker, clock);
        // The game's mode switch, which the session announces before it presents it: the window
        // opens at that presentation.
        pc::Registers r;
        r.ax = 0x0001;
        host->pc().interrupt(pc::Interrupt::video_bios, r);
        host->game_screen_shown();
        host->present(host->pc());
        ASSERT_TRUE(host->window().is_open());
        std::vector<SessionInput> old;
        host->take_input(old);  // what the window's opening brought
    }
    void TearDown() override { host.reset(); }

    Uint32 window_id() { return host->window().id(); }

    void push(SDL_Event e) { ASSERT_EQ(sdl->PushEvent(&e), 1) << sdl->GetError(); }
    void key(SDL_Keycode k, Uint16 modifiers) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window_id();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = k;
        e.key.keysym.mod = modifiers;
        push(e);
    }
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window_id();
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        push(e);
    }
    void button(Uint32 type, Uint8 b, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window_id();
        e.button.button = b;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void window_event(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_id();
        e.window.event = what;
        push(e);
    }
    std::vector<SessionInput> take() {
        std::vector<SessionInput> out;
        host->take_input(out);
        return out;
    }

    NotingSpeaker speaker;
    std::optional<host::WindowHost> host;
};

// The middle of 40-column cell (column, row) in the 720 x 540 window: cells of 18 x 21.6.
int x_of(int column) {
    return column * 18 + 9;
}
int y_of(int row) {
    return row * 216 / 10 + 10;
}

TEST_F(WindowInput, KeysAndTextBecomeThePcsKeys) {
    key(SDLK_y, KMOD_NONE);
    text("y");
    key(SDLK_RETURN, KMOD_NONE);
    key(SDLK_ESCAPE, KMOD_NONE);
    key(SDLK_LEFT, KMOD_NONE);
    text("\xC3\xA9");  // é
    // Alt+Q types "q" as well on some systems: only the Alt code reaches the PC.
    key(SDLK_q, KMOD_LALT);
    text("q");
    key(SDLK_c, KMOD_LCTRL);
    const std::vector<pc::KeyEntry> expected = {
        {'y', 0}, {13, 0}, {27, 0}, {0, 0x4B}, {0x82, 0}, {0, 0x10}, {3, 0},
    };
    std::vector<pc::KeyEntry> got;
    for (const SessionInput& e : take()) {
        ASSERT_EQ(e.kind, SessionInput::Kind::key);
        got.push_back(e.key);
    }
    EXPECT_EQ(got, expected);
}

TEST_F(WindowInput, ButtonsAsTheDriversBitsOnTheCellUnderThePointer) {
    const struct {
        Uint32 type;
        Uint8 button;
        int column;
        int row;
        SessionInput::Action action;
        std::uint16_t bit;
    } cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0, SessionInput::Action::press, pc::BUTTON_LEFT},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 39, 24, SessionInput::Action::release,
         pc::BUTTON_LEFT},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 7, SessionInput::Action::press,
         pc::BUTTON_RIGHT},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 20, 13, SessionInput::Action::press,
         pc::BUTTON_MIDDLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const std::uint64_t before = host::monotonic_us();
        button(c.type, c.button, x_of(c.column), y_of(c.row));
        const std::vector<SessionInput> got = take();
        const std::uint64_t after = host::monotonic_us();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, SessionInput::Kind::mouse);
        EXPECT_EQ(got[0].action, c.action);
        EXPECT_EQ(got[0].button, c.bit);
        EXPECT_EQ(got[0].column, c.column);
        EXPECT_EQ(got[0].row, c.row);
        // Timed when taken from SDL's queue, on the session's clock.
        EXPECT_GE(got[0].read_us, before);
        EXPECT_LE(got[0].read_us, after);
    }
    // Other buttons are no PC mouse button.
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 10);
    EXPECT_TRUE(take().empty());
}

TEST_F(WindowInput, LosingTheFocusLetsGoOfEveryButton) {
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    const std::vector<SessionInput> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, SessionInput::Action::release);
    EXPECT_EQ(got[0].button, 0);
}

TEST_F(WindowInput, F11AndAltEnterToggleFullScreen) {
    // SDL's offscreen display has no window manager to ask: SDL's own full screen does it.
    SDL_Window* w = host->window().sdl_window();
    SDL_Rect display{};
    ASSERT_EQ(sdl->GetDisplayBounds(0, &display), 0);
    ASSERT_FALSE(host->window().full_screen());
    key(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(host->window().full_screen());
    EXPECT_NE(sdl->GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN, 0u);
    std::vector<SessionInput> out;
    host->wait_for_input(host::monotonic_us() + 20'000, out);
    EXPECT_EQ(host->window().surface()->w, display.w);
    EXPECT_EQ(host->window().surface()->h, display.h);
    EXPECT_EQ(host->window().picture_place(), host::place_picture(display.w, display.h));
    key(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(take().empty());  // neither Enter nor a typed character reaches the PC
    EXPECT_FALSE(host->window().full_screen());
    host->wait_for_input(host::monotonic_us() + 20'000, out);
    EXPECT_EQ(host->window().surface()->w, 720);
    EXPECT_EQ(host->window().surface()->h, 540);
    EXPECT_TRUE(out.empty());
}

TEST_F(WindowInput, TheBellFlashesThePictureAndSoundsOnTheSpeakerOutput) {
    // As the page's flash: inverted at once, back to itself within 150 ms, fading between. The
    // picture's upper left is the blank screen's black after the mode set. The clock is the
    // test's: every frame of the flash is seen, however slow the machine.
    StillClock clock;
    open(&clock);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<SessionInput> out;
    host->wait_for_input(clock.now, out);
    const auto corner = [&] { return rgb_at(host->window().surface(), 1, 1); };
    ASSERT_EQ(corner(), 0x000000u);
    const std::uint64_t start = clock.now;
    host->ring_bell();
    ASSERT_EQ(speaker.bells.size(), 1u);
    EXPECT_EQ(speaker.bells[0], start);
    std::vector<std::uint32_t> seen{corner()};
    EXPECT_EQ(seen[0], 0xFFFFFFu) << std::hex << seen[0];
    for (std::uint64_t t = 5'000; t <= 200'000; t += 5'000) {
        clock.now = start + t;
        host->wait_for_input(clock.now, out);
        if (corner() != seen.back()) seen.push_back(corner());
    }
    EXPECT_EQ(seen.back(), 0x000000u);
    EXPECT_GE(seen.size(), 4u) << "a fade, not a blink";
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())) << "growing darker";
    EXPECT_TRUE(out.empty());
}

TEST_F(WindowInput, TheBellOnTheHostsOwnScreenIsNoFlashNorTone) {
    // The reports are plain text on standard output: no window to flash, no sound.
    host->window().close();
    host->ring_bell();
    EXPECT_TRUE(speaker.bells.empty());
}

TEST_F(WindowInput, SystemPointerHidesOverThePictureOnly) {
    // 1000 x 540: the picture 720 x 540 in the middle, black bars of 140 either side.
    sdl->SetWindowSize(host->window().sdl_window(), 1000, 540);
    window_event(SDL_WINDOWEVENT_SIZE_CHANGED);
    take();
    ASSERT_EQ(host->window().picture_place(), (host::Rect{140, 0, 720, 540}));
    const auto motion = [&](int x) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_id();
        e.motion.x = x;
        e.motion.y = 100;
        push(e);
        return take();
    };
    const struct {
        int x;
        int shown;  // SDL_ShowCursor(SDL_QUERY)
        int column;
    } cases[] = {{500, SDL_DISABLE, 20},
                 {10, SDL_ENABLE, 0},
                 {141, SDL_DISABLE, 0},
                 {999, SDL_ENABLE, 39},
                 {859, SDL_DISABLE, 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const std::vector<SessionInput> got = motion(c.x);
        EXPECT_EQ(sdl->ShowCursor(SDL_QUERY), c.shown);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].action, SessionInput::Action::motion);
        EXPECT_EQ(got[0].column, c.column);
    }
}

TEST_F(WindowInput, AVisibleCursorBlinksWhileTheHostWaits) {
    // After the mode set the cursor is visible, an underline at the upper left: its bottom scan
    // lines in light grey while on, the cell's black background while off.
    const host::Rect& place = host->window().picture_place();
    const int x = place.x + 4;
    const int y = place.y + 15 * place.height / host::PICTURE_HEIGHT - 1;
    std::set<std::uint32_t> seen;
    std::vector<SessionInput> out;
    for (int i = 0; i < 30; ++i) {
        host->wait_for_input(host::monotonic_us() + 20'000, out);
        seen.insert(rgb_at(host->window().surface(), x, y));
    }
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0x000000, 0xAAAAAA}));
}

TEST_F(WindowInput, CtrlPauseIsTheBreakKey) {
    key(SDLK_PAUSE, KMOD_LCTRL);
    EXPECT_TRUE(take().empty());
    const host::SessionSignals s = host->take_signals();
    EXPECT_TRUE(s.break_key);
    EXPECT_EQ(s.end_exit_code, -1);
}

// The player's close: the game ends as Escape ends it (the session's leave), not as a hang-up.
TEST_F(WindowInput, ClosingTheWindowIsThePlayersLeaving) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit);
        if (quit) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            push(e);
        } else {
            window_event(SDL_WINDOWEVENT_CLOSE);
        }
        take();
        const host::SessionSignals s = host->take_signals();
        EXPECT_TRUE(s.leave);
        EXPECT_EQ(s.end_exit_code, -1);
    }
}

TEST_F(WindowInput, WaitEndsAtItsDeadlineOrAtOnceWithInput) {
    std::vector<SessionInput> out;
    const std::uint64_t start = host::monotonic_us();
    host->wait_for_input(start + 30'000, out);
    const std::uint64_t waited = host::monotonic_us() - start;
    EXPECT_TRUE(out.empty());
    EXPECT_GE(waited, 30'000u);

    // Input ends the wait before its deadline: one that no machine, however busy, comes near.
    key(SDLK_ESCAPE, KMOD_NONE);
    const std::uint64_t deadline = host::monotonic_us() + 10'000'000;
    host->wait_for_input(deadline, out);
    EXPECT_LT(host::monotonic_us(), deadline);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, (pc::KeyEntry{27, 0}));
}

}  // namespace
}  // namespace nb::test
