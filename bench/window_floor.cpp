// The floor of the window's CPU figure: the least an SDL2 program can do that shows a running
// time box as the game's window does. It opens a window of the game's size with the game's
// hints (the window system's own pixels, no GPU texture; no mouse capture), and at each second
// hundredth of the real-time clock (50 times a second, when the game's time box changes) it
// fills one rectangle of its surface in another colour and sends that rectangle to the screen;
// between times it waits in SDL's event queue, as the game does. It ends when its window is
// closed or the process is told to stop.
//
//     numblitz_window_floor WIDTH HEIGHT X Y W H     (the window, then the rectangle, in pixels)
#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t stop = 0;

void on_stop(int) {
    stop = 1;
}

// Milliseconds until the real-time clock's next second hundredth, rounded up: SDL waits in ms.
int to_next_change_ms() {
    constexpr long TWO_HUNDREDTHS_NS = 20'000'000;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int>((TWO_HUNDREDTHS_NS - t.tv_nsec % TWO_HUNDREDTHS_NS + 999'999) /
                            1'000'000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: numblitz_window_floor WIDTH HEIGHT X Y W H\n", stderr);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    SDL_Rect box{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    signal(SIGTERM, on_stop);
    signal(SIGINT, on_stop);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "numblitz_window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("numblitz window floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        std::fprintf(stderr, "numblitz_window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xAA, 0xAA, 0xAA));
    SDL_UpdateWindowSurface(window);
    bool yellow = false;
    while (stop == 0) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, to_next_change_ms()) != 0) {
            do {
                if (event.type == SDL_QUIT) stop = 1;
            } while (SDL_PollEvent(&event) != 0);
            continue;
        }
        yellow = !yellow;
        SDL_FillRect(surface, &box,
                     yellow ? SDL_MapRGB(surface->format, 0xFF, 0xFF, 0x55)
                            : SDL_MapRGB(surface->format, 0x00, 0x00, 0xAA));
        SDL_UpdateWindowSurfaceRects(window, &box, 1);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
