#include "hosts/window/game_window.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace nb::host {

namespace {

constexpr const char* TITLE = "NUMBLITZ";
// Of the desktop, what a new window may take at most.
constexpr int DESKTOP_PERCENT = 90;

// The largest whole multiple of the picture's nominal 720 x 540 that fits the desktop.
void default_size(const SdlLibrary& sdl, int& width, int& height) {
    SDL_DisplayMode desktop{};
    int times = 1;
    if (sdl.GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        times = std::max(1, std::min(desktop.w * DESKTOP_PERCENT / 100 / NOMINAL_WIDTH,
                                     desktop.h * DESKTOP_PERCENT / 100 / NOMINAL_HEIGHT));
    }
    width = NOMINAL_WIDTH * times;
    height = NOMINAL_HEIGHT * times;
}

// SDL's video drivers for the displays the environment names, X11 first as SDL has it.
std::string display_drivers() {
    std::string drivers;
    for (const auto& [variable, driver] :
         {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    return drivers;
}

}  // namespace

bool GameWindow::open(bool full_screen, std::string& error, int width, int height) {
    if (is_open()) return true;
    // The surface is the window system's own pixels (X11's shared memory image), so only the
    // rectangles sent go to the screen; a GPU texture behind it would send the whole window
    // every time, and on a machine without a GPU its software rasteriser costs most of a core.
    sdl_.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A press in the window has its release sent to the window anyway (the display's implicit
    // grab); SDL's own capture would grab the pointer first, a round trip to the display server
    // before the press is handed over (0.07 ms of the click's delay under Xvfb).
    sdl_.SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Only the display systems the environment names: SDL would otherwise end up on one that
    // shows nothing (offscreen) when none answers. SDL_VIDEODRIVER, when set, still decides.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0') {
        const std::string drivers = display_drivers();
        if (drivers.empty()) {
            error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        sdl_.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (!start_sdl_subsystem(sdl_, SDL_INIT_VIDEO, error)) return false;
    if (width <= 0 || height <= 0) default_size(sdl_, width, height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (full_screen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = sdl_.CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    if (window_ == nullptr) {
        error = sdl_.GetError();
        stop_sdl_subsystem(sdl_, SDL_INIT_VIDEO);
        return false;
    }
    id_ = sdl_.GetWindowID(window_);
    // Smaller, the picture would lose rows of its glyphs ("4" would read as "1").
    sdl_.SetWindowMinimumSize(window_, LEAST_WIDTH, LEAST_HEIGHT);
    sdl_.StartTextInput();
    whole_ = true;
    if (!take_surface()) {
        error = sdl_.GetError();
        close();
        return false;
    }
    return true;
}

void GameWindow::close() {
    if (!is_open()) return;
    if (!system_pointer_shown_) sdl_.ShowCursor(SDL_ENABLE);
    system_pointer_shown_ = true;
    sdl_.StopTextInput();
    sdl_.DestroyWindow(window_);
    window_ = nullptr;
    surface_ = nullptr;
    id_ = 0;
    stop_sdl_subsystem(sdl_, SDL_INIT_VIDEO);
}

void GameWindow::toggle_full_screen() {
    if (!is_open()) return;
    const bool full = (sdl_.GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    sdl_.SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    whole_ = true;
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
    const Uint32 format = surface_->format->format;
    direct_ = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (!direct_) {
        scratch_.assign(
            static_cast<std::size_t>(surface_->w) * static_cast<std::size_t>(surface_->h), 0);
    }
    return true;
}

void GameWindow::show(const Frame& frame, const std::vector<Rect>& changed) {
    if (!is_open()) return;
    std::vector<Rect> whole;
    const std::vector<Rect>* rects = &changed;
    if (whole_) {
        if (!take_surface()) return;
        sdl_.FillRect(surface_, nullptr, 0);  // black around the picture
        whole = {Rect{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}};
        rects = &whole;
    }
    auto* pixels = static_cast<std::uint32_t*>(surface_->pixels);
    const int pitch = surface_->pitch / 4;
    sent_.clear();
    for (const Rect& r : *rects) {
        Rect out;
        if (direct_) {
            out = scaler_.draw(frame, r, pixels, pitch);
        } else {
            out = scaler_.draw(frame, r, scratch_.data(), surface_->w);
            const std::uint32_t* from =
                scratch_.data() + static_cast<std::ptrdiff_t>(out.y) * surface_->w + out.x;
            auto* to = static_cast<std::uint8_t*>(surface_->pixels) +
                       static_cast<std::ptrdiff_t>(out.y) * surface_->pitch +
                       static_cast<std::ptrdiff_t>(out.x) * surface_->format->BytesPerPixel;
            sdl_.ConvertPixels(out.width, out.height, SDL_PIXELFORMAT_ARGB8888, from,
                               surface_->w * 4, surface_->format->format, to, surface_->pitch);
        }
        if (!out.empty()) sent_.push_back({out.x, out.y, out.width, out.height});
    }
    if (whole_) {
        sent_.assign(1, SDL_Rect{0, 0, surface_->w, surface_->h});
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
