// The desktop window that shows the PC's screen: the picture at 4:3, crisp and centred on
// black, in the window's surface; only changed rectangles are scaled and sent to the screen.
// However large the window, the picture stops at a size (place_picture) and only its pixels are
// drawn: on X11 the rest is the window's background, painted by the X server.
// The system's pointer hides while it is over the picture, where the mouse driver's own
// pointer shows.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "hosts/window/display_loss.hpp"
#include "hosts/window/picture_scaler.hpp"
#include "picture/picture_layout.hpp"
#include "picture/text_picture.hpp"
#include "sdl/sdl_library.hpp"

namespace nb::host {

class GameWindow {
  public:
    explicit GameWindow(const SdlLibrary& sdl) : sdl_(sdl) {}
    ~GameWindow() { close(); }
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window (SDL's video subsystem started for it); false with the reason in
    // `error`. `width` and `height` 0: the default size, the largest picture that fits the
    // desktop's work area with the window's frame. Never smaller than the least size. The
    // display's libraries write nothing to standard error meanwhile; what they wrote comes
    // into `error`.
    bool open(bool full_screen, std::string& error, int width = 0, int height = 0);
    void close();
    // What ends the process when the X connection is lost, from the window's opening to its
    // close (see display_loss.hpp); nullptr: the end of a hang-up, with nothing else done.
    void on_display_lost(DisplayLost lost, void* context);
    // The window's display has gone (a Wayland compositor that ended: SDL's quit then says so).
    bool display_gone() const;
    // The display the window is or was last on, as the environment names it ("DISPLAY=:0").
    const std::string& display_name() const { return display_name_; }
    bool is_open() const { return window_ != nullptr; }
    Uint32 id() const { return id_; }
    SDL_Window* sdl_window() const { return window_; }

    // Full screen fills the display: the window manager is asked where there is one that does
    // it, otherwise the window takes the display's size and place itself. Leaving it brings the
    // window back to its size and place before.
    bool full_screen() const;
    void toggle_full_screen();

    // Shows `changed` rectangles of `frame`; after a resize or exposure, all of it. With
    // `invert_256` (0 to 256) of its colours inverted (PictureScaler::draw): the bell's flash;
    // a change of it draws the whole picture.
    void show(const Frame& frame, const std::vector<Rect>& changed, int invert_256 = 0);
    // The window's contents were lost: the next show draws everything.
    void invalidate() { whole_ = true; }
    // The window has a new size: the picture's new place holds for the pointer at once, and the
    // next show draws everything.
    void resized();

    // The PC cell under window point (x, y) (SDL's mouse coordinates), and whether the point is
    // over the picture (the system pointer then hides).
    CellPosition cell_at(int x, int y, int columns) const;
    void track_pointer(int x, int y);

    // The window's pixels as shown (for tests): 0xRRGGBB at output pixel (x, y).
    SDL_Surface* surface() const { return surface_; }
    const Rect& picture_place() const { return scaler_.place(); }

  private:
    struct Place {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The default size made smaller, once the window manager's frame is known, so that the
    // window and its frame fit the work area.
    void fit_frame();
    bool open_window(bool full_screen, std::string& error, int width, int height);
    void enter_full_screen();
    void leave_full_screen();
    bool take_surface();
    void to_pixels(int& x, int& y) const;

    const SdlLibrary& sdl_;
    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
    SDL_Surface* surface_ = nullptr;
    PictureScaler scaler_;
    bool whole_ = true;
    int shown_invert_256_ = 0;
    bool direct_ = true;  // the surface holds pixels as the picture does
    // The output pixels the picture covers, within the surface; scratch_ holds them when the
    // surface's pixels are not the picture's.
    Rect visible_;
    std::vector<std::uint32_t> scratch_;
    // The X server paints the window black where the picture is not (x_background.hpp).
    bool background_by_display_ = false;
    std::vector<SDL_Rect> sent_;
    bool system_pointer_shown_ = true;
    // Full screen that the window took itself, and where it stood before.
    bool own_full_screen_ = false;
    Place before_full_screen_;
    bool frame_to_fit_ = false;
    std::string display_name_;
    DisplayLost lost_ = nullptr;
    void* lost_context_ = nullptr;
};

}  // namespace nb::host
