// The Win32 window that shows the PC's screen: the picture at 4:3, crisp and centred on black
// in the client area (physical pixels: the program is per-monitor DPI-aware), never smaller
// than the least size; only the client pixels of changed rectangles are stretched anew. The
// system's pointer hides while it is over the picture, where the mouse driver's own pointer
// shows. Full screen is a borderless window the monitor's size; leaving it puts the window
// back where it was. What comes in (keys, typed characters, the mouse, a close) goes to the
// window's WindowInput.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/win32_window_parts/win32_keys.hpp"
#include "hosts/win32_window_parts/window_place.hpp"
#include "picture/text_picture.hpp"
#include "session/session.hpp"

namespace nb::host {

class WindowInput {
  public:
    virtual ~WindowInput() = default;
    virtual void key_pressed(const Win32Key& key, bool repeat) = 0;
    virtual void typed(std::uint8_t pc_code) = 0;
    // A press, release or motion at client pixel (x, y); `button` the driver's bit.
    virtual void mouse(SessionInput::Action action, std::uint16_t button, int x, int y) = 0;
    // Buttons let go outside the window are never reported: all are up.
    virtual void all_buttons_up() = 0;
    // The player asked the window to close (its close box, Alt+F4, the taskbar).
    virtual void close_asked() = 0;
    // The client area changed size, or lost what it showed: the next show draws everything.
    virtual void whole_picture_due() = 0;
};

class PictureWindow {
  public:
    explicit PictureWindow(WindowInput& input) : input_(input) {}
    ~PictureWindow() { close(); }
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    // Opens and shows the window, in full screen if asked; false with the reason in `error`.
    // Its picture is `frame`, which must outlive the window.
    bool open(const Frame& frame, bool full_screen, std::string& error);
    void close();
    bool is_open() const { return window_ != nullptr; }
    HWND handle() const { return window_; }

    bool full_screen() const { return full_screen_; }
    void toggle_full_screen();

    // Sends `changed` rectangles of the frame to the screen; after a resize or a lost picture,
    // all of it. With `invert_256` (0 to 256) of its colours inverted: the bell's flash, drawn
    // whole.
    void show(const std::vector<Rect>& changed, int invert_256 = 0);

    const PicturePlace& place() const { return place_; }
    CellPosition cell_at(int x, int y, int columns) const { return place_.cell_at(x, y, columns); }

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    bool key_down(WPARAM w, LPARAM l);
    void on_mouse(UINT message, WPARAM w, LPARAM l);
    // The client pixels around the picture black, and the picture, within the DC's clip.
    void paint(HDC dc, const std::uint32_t* pixels);
    const std::uint32_t* pixels_at(int invert_256);
    Size frame_size(DWORD style) const;
    void enter_full_screen();
    void leave_full_screen();

    WindowInput& input_;
    const Frame* frame_ = nullptr;
    HWND window_ = nullptr;
    PicturePlace place_;
    bool whole_ = true;
    int shown_invert_256_ = 0;
    std::vector<std::uint32_t> inverted_;  // the flash's picture
    bool buttons_captured_ = false;
    bool full_screen_ = false;
    WINDOWPLACEMENT before_full_screen_{};
};

}  // namespace nb::host
