#include "hosts/window/game_window.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "hosts/window/window_manager.hpp"
#include "hosts/window/x_background.hpp"
#include "session/program_messages.hpp"
#include "text/utf8.hpp"

namespace nb::host {

namespace {

constexpr const char* TITLE = "NUMBLITZ";

// The window's frame, as the window manager draws it (none without one).
struct Borders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// The desktop's work area on a display (what panels and docks leave of it), or the whole display
// where the window system names none.
SDL_Rect work_area(const SdlLibrary& sdl, int display) {
    SDL_Rect area{};
    if (sdl.GetDisplayUsableBounds(display, &area) == 0 && area.w > 0 && area.h > 0) return area;
    if (sdl.GetDisplayBounds(display, &area) == 0 && area.w > 0 && area.h > 0) return area;
    return {0, 0, LEAST_WIDTH, LEAST_HEIGHT};
}

// Where a window of width x height goes in `area` with a frame of `borders` around it: centred,
// the frame's upper left within the area where the window is larger than it.
SDL_Point centred_in(const SDL_Rect& area, const Borders& borders, int width, int height) {
    const int inner_width = area.w - borders.left - borders.right;
    const int inner_height = area.h - borders.top - borders.bottom;
    return {area.x + borders.left + std::max(0, (inner_width - width) / 2),
            area.y + borders.top + std::max(0, (inner_height - height) / 2)};
}

// Where libwayland looks for the compositor's socket: WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR. Empty, with the reason in `why_not`, when it cannot look.
std::string wayland_socket_path(const char* name, std::string& why_not) {
    if (name[0] == '/') return name;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    if (runtime_dir == nullptr || runtime_dir[0] != '/') {
        why_not = "WAYLAND_DISPLAY=" + printable(name) + " but XDG_RUNTIME_DIR is " +
                  (runtime_dir == nullptr || runtime_dir[0] == '\0' ? "not set" : "not a path");
        return {};
    }
    return std::string(runtime_dir) + "/" + name;
}

// SDL's video drivers for the displays the environment names, X11 first as SDL has it, each
// only where it can be reached: a Wayland compositor whose socket is not there would have
// libwayland's own complaint on standard error before the program's. Empty, with the reason in
// `why_none`, when there is none.
std::string display_drivers(std::string& why_none) {
    std::string drivers;
    const char* x_display = std::getenv("DISPLAY");
    if (x_display != nullptr && *x_display != '\0') drivers = "x11";
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    if (wayland_display == nullptr || *wayland_display == '\0') {
        if (drivers.empty()) why_none = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return drivers;
    }
    // A connection handed over (WAYLAND_SOCKET) is taken before any socket's path.
    const char* handed_over = std::getenv("WAYLAND_SOCKET");
    std::string why_not;
    bool wayland = handed_over != nullptr && *handed_over != '\0';
    if (!wayland) {
        const std::string path = wayland_socket_path(wayland_display, why_not);
        struct stat st {};
        wayland = !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
        if (!path.empty() && !wayland) why_not = "no Wayland socket " + printable(path);
    }
    if (wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) why_none = "no display (DISPLAY is not set, and " + why_not + ")";
    return drivers;
}

// The window's failure, with the first line that the display's libraries wrote meanwhile (an X
// server's refusal, say), which only they know.
std::string with_library_line(std::string error, const std::string& library_output) {
    std::size_t start = library_output.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return error;
    const std::size_t end = library_output.find_first_of("\r\n", start);
    std::string line = library_output.substr(start, end == std::string::npos ? end : end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return error + " (" + printable(line) + ")";
}

}  // namespace

bool GameWindow::open(bool full_screen, std::string& error, int width, int height) {
    if (is_open()) return true;
    // What the display's libraries write to standard error while the window opens (libwayland,
    // Xlib, libdecor) never reaches the player's terminal; on a failure its first line goes into
    // the program's own.
    LibraryOutputKept library_output;
    if (!open_window(full_screen, error, width, height)) {
        error = with_library_line(std::move(error), library_output.end());
        return false;
    }
    return true;
}

bool GameWindow::open_window(bool full_screen, std::string& error, int width, int height) {
    // A press in the window has its release sent to the window anyway (the display's implicit
    // grab); SDL's own capture would grab the pointer first, a round trip to the display server
    // before the press is handed over (0.07 ms of the click's delay under Xvfb).
    sdl_.SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Only the display systems the environment names: SDL would otherwise end up on one that
    // shows nothing (offscreen) when none answers. SDL_VIDEODRIVER, when set, still decides.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::string drivers = chosen != nullptr ? chosen : "";
    if (drivers.empty()) {
        drivers = display_drivers(error);
        if (drivers.empty()) return false;
        sdl_.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The X connection is watched from before SDL's video opens it to after it is closed.
    watch_x_display(lost_, lost_context_, drivers.find("x11") != std::string::npos);
    if (!start_sdl_subsystem(sdl_, SDL_INIT_VIDEO, error)) {
        stop_watching_x_display();
        return false;
    }
    display_name_ = host::display_name(sdl_);
    if (video_driver_is(sdl_, "x11")) {
        watch_x_display(lost_, lost_context_, false);
    } else {
        stop_watching_x_display();
    }
    // The surface is the window system's own pixels (X11's shared memory image), so only the
    // rectangles sent go to the screen; a GPU texture behind it would send the whole window
    // every time, and on a machine without a GPU its software rasteriser costs most of a core.
    // SDL's Wayland driver has no surface of its own: there the texture is the only one.
    if (!video_driver_is(sdl_, "wayland")) sdl_.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Rect area = work_area(sdl_, 0);
    const bool default_size = width <= 0 || height <= 0;
    if (default_size) {
        const Rect fit = place_picture(area.w, area.h);
        width = fit.width;
        height = fit.height;
    }
    // Hidden until full screen, if wanted, is set up: how it is done depends on the display.
    const SDL_Point place = centred_in(area, {}, width, height);
    window_ =
        sdl_.CreateWindow(TITLE, place.x, place.y, width, height,
                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        error = sdl_.GetError();
        stop_sdl_subsystem(sdl_, SDL_INIT_VIDEO);
        stop_watching_x_display();
        return false;
    }
    id_ = sdl_.GetWindowID(window_);
    // Smaller, the picture would lose rows of its glyphs ("4" would read as "1").
    sdl_.SetWindowMinimumSize(window_, LEAST_WIDTH, LEAST_HEIGHT);
    if (full_screen) enter_full_screen();
    sdl_.ShowWindow(window_);
    frame_to_fit_ = default_size;
    fit_frame();
    sdl_.StartTextInput();
    background_by_display_ = keep_x_background_black(sdl_, window_);
    whole_ = true;
    if (!take_surface()) {
        error = sdl_.GetError();
        close();
        return false;
    }
    return true;
}

void GameWindow::fit_frame() {
    if (!frame_to_fit_) return;
    // The window manager has framed the window once it is shown (a window in full screen has no
    // frame: it is fitted on leaving); the frame's size comes as a property of the window, an
    // event to take in.
    sdl_.PumpEvents();
    Borders b;
    if (sdl_.GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) return;
    if (b.top + b.bottom + b.left + b.right == 0) return;
    frame_to_fit_ = false;
    const SDL_Rect area = work_area(sdl_, std::max(0, sdl_.GetWindowDisplayIndex(window_)));
    const Rect fit = place_picture(area.w - b.left - b.right, area.h - b.top - b.bottom);
    const SDL_Point place = centred_in(area, b, fit.width, fit.height);
    if (own_full_screen_) {
        before_full_screen_ = {place.x, place.y, fit.width, fit.height};
        return;
    }
    // In full screen SDL keeps these for the window to come back to.
    sdl_.SetWindowSize(window_, fit.width, fit.height);
    sdl_.SetWindowPosition(window_, place.x, place.y);
}

void GameWindow::close() {
    if (!is_open()) return;
    window_closing();
    if (!system_pointer_shown_) sdl_.ShowCursor(SDL_ENABLE);
    system_pointer_shown_ = true;
    sdl_.StopTextInput();
    sdl_.DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    id_ = 0;
    own_full_screen_ = false;
    stop_sdl_subsystem(sdl_, SDL_INIT_VIDEO);
    stop_watching_x_display();
}

void GameWindow::on_display_lost(DisplayLost lost, void* context) {
    lost_ = lost;
    lost_context_ = context;
    if (is_open()) watch_x_display(lost, context, false);
}

bool GameWindow::display_gone() const {
    return is_open() && wayland_connection_failed(sdl_, window_);
}

bool GameWindow::full_screen() const {
    return own_full_screen_ ||
           (is_open() && (sdl_.GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void GameWindow::toggle_full_screen() {
    if (!is_open()) return;
    if (full_screen()) {
        leave_full_screen();
    } else {
        enter_full_screen();
    }
    whole_ = true;
}

void GameWindow::enter_full_screen() {
    Place& before = before_full_screen_;
    sdl_.GetWindowPosition(window_, &before.x, &before.y);
    sdl_.GetWindowSize(window_, &before.width, &before.height);
    // Looked at each time: a window manager may have started or ended since the last.
    if (window_manager_does_full_screen(sdl_, window_)) {
        sdl_.SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    // Nobody to ask: the window takes the display's place and size itself, without a frame.
    SDL_Rect display{};
    if (sdl_.GetDisplayBounds(std::max(0, sdl_.GetWindowDisplayIndex(window_)), &display) != 0) {
        return;
    }
    own_full_screen_ = true;
    sdl_.SetWindowBordered(window_, SDL_FALSE);
    // A display smaller than the least size is filled all the same; the picture keeps its size.
    sdl_.SetWindowMinimumSize(window_, 1, 1);
    sdl_.SetWindowPosition(window_, display.x, display.y);
    sdl_.SetWindowSize(window_, display.w, display.h);
    sdl_.RaiseWindow(window_);
}

void GameWindow::leave_full_screen() {
    const Place& before = before_full_screen_;
    if (!own_full_screen_) {
        sdl_.SetWindowFullscreen(window_, 0);
        // The window manager gives the window its size back (SDL waits a moment for it); where
        // nobody does (SDL's offscreen driver), the window takes it.
        int width = 0;
        int height = 0;
        sdl_.GetWindowSize(window_, &width, &height);
        if (width != before.width || height != before.height) {
            sdl_.SetWindowSize(window_, before.width, before.height);
        }
        fit_frame();
        return;
    }
    own_full_screen_ = false;
    sdl_.SetWindowBordered(window_, SDL_TRUE);
    sdl_.SetWindowMinimumSize(window_, LEAST_WIDTH, LEAST_HEIGHT);
    sdl_.SetWindowSize(window_, before.width, before.height);
    sdl_.SetWindowPosition(window_, before.x, before.y);
}

void GameWindow::resized() {
    whole_ = true;
    if (is_open()) take_surface();
}

bool GameWindow::take_surface() {
    // The surface goes with every change of the window's size; SDL makes a new one.
    surface_ = sdl_.GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    scaler_.set_place(place_picture(surface_->w, surface_->h), surface_->w, surface_->h);
    visible_ = scaler_.output_of({0, 0, PICTURE_WIDTH, PICTURE_HEIGHT});
    const Uint32 format = surface_->format->format;
    direct_ = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    // Only the picture's pixels: the rest of a large window is never drawn.
    if (!direct_) {
        scratch_.assign(
            static_cast<std::size_t>(visible_.width) * static_cast<std::size_t>(visible_.height),
            0);
    }
    return true;
}

void GameWindow::show(const Frame& frame, const std::vector<Rect>& changed, int invert_256) {
    if (!is_open()) return;
    if (invert_256 != shown_invert_256_) whole_ = true;
    shown_invert_256_ = invert_256;
    std::vector<Rect> whole;
    const std::vector<Rect>* rects = &changed;
    if (whole_) {
        if (!take_surface()) return;
        // Black around the picture: the X server's own background, or painted here.
        if (!background_by_display_) sdl_.FillRect(surface_, nullptr, 0);
        whole = {Rect{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}};
        rects = &whole;
    }
    auto* pixels = static_cast<std::uint32_t*>(surface_->pixels);
    const int pitch = surface_->pitch / 4;
    sent_.clear();
    for (const Rect& r : *rects) {
        Rect out;
        if (direct_) {
            out = scaler_.draw(frame, r, pixels, pitch, invert_256);
        } else {
            out = scaler_.draw(frame, r, scratch_.data(), visible_.width, invert_256, visible_.x,
                               visible_.y);
            const std::uint32_t* from =
                scratch_.data() + static_cast<std::ptrdiff_t>(out.y - visible_.y) * visible_.width +
                (out.x - visible_.x);
            auto* to = static_cast<std::uint8_t*>(surface_->pixels) +
                       static_cast<std::ptrdiff_t>(out.y) * surface_->pitch +
                       static_cast<std::ptrdiff_t>(out.x) * surface_->format->BytesPerPixel;
            sdl_.ConvertPixels(out.width, out.height, SDL_PIXELFORMAT_ARGB8888, from,
                               visible_.width * 4, surface_->format->format, to, surface_->pitch);
        }
        if (!out.empty()) sent_.push_back({out.x, out.y, out.width, out.height});
    }
    if (whole_) {
        sent_.assign(1, background_by_display_
                            ? SDL_Rect{visible_.x, visible_.y, visible_.width, visible_.height}
                            : SDL_Rect{0, 0, surface_->w, surface_->h});
        whole_ = false;
    }
    if (!sent_.empty()) {
        sdl_.UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
    }
}

void GameWindow::to_pixels(int& x, int& y) const {
    // On a high-density display the window's points are several of its surface's pixels.
    int width = 0;
    int height = 0;
    sdl_.GetWindowSize(window_, &width, &height);
    if (surface_ == nullptr || width <= 0 || height <= 0) return;
    x = static_cast<int>(static_cast<long long>(x) * surface_->w / width);
    y = static_cast<int>(static_cast<long long>(y) * surface_->h / height);
}

CellPosition GameWindow::cell_at(int x, int y, int columns) const {
    to_pixels(x, y);
    return host::cell_at(scaler_.place(), x, y, columns);
}

void GameWindow::track_pointer(int x, int y) {
    to_pixels(x, y);
    const Rect& p = scaler_.place();
    const bool over = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
    if (over == !system_pointer_shown_) return;
    sdl_.ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    system_pointer_shown_ = !over;
}

}  // namespace nb::host
