// An Xvfb display of its own for a test, the binary started on it with its standard output and
// error caught, and the X tools a player's desktop stands in for: xdotool for the pointer and
// the keys, ImageMagick's import for the window's pixels.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nb::test {

// A command's standard output, and whether it exited with 0.
struct CommandResult {
    bool ok = false;
    std::string out;
};
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env = {});

// Where a window's inside stands on the screen, in pixels.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// A picture of a window or of the screen: 0xRRGGBB pixels. Outside it, 0xFF000000 (no colour).
struct Capture {
    static constexpr std::uint32_t OUTSIDE = 0xFF000000;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return OUTSIDE;
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // The part of it that `g` covers.
    Capture part(const Geometry& g) const;
};

class XDisplay {
  public:
    // Starts Xvfb; started() says whether it came up. With `auth_file`, the server lets in only
    // the clients with a cookie of that file (none, for an empty file).
    XDisplay(int width, int height, const std::string& auth_file = {});
    explicit XDisplay(std::string name) : name_(std::move(name)) {}  // one started elsewhere
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool started() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }  // of Xvfb
    CommandResult run(std::vector<std::string> argv) const;
    // The X server goes away under its clients: SIGKILL, as a crash or a dropped link has it.
    void kill_server();

    // Starts openbox, a light window manager, and waits until it manages the screen; false with
    // the reason in error() when it does not. `top_margin` pixels at the top are kept out of the
    // desktop's work area, as a panel's are.
    bool start_window_manager(int top_margin = 0);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW, the
    // ICCCM's message); false when it could not be sent.
    bool close_window(const std::string& window) const;
    // A window's inside (its frame left out), or the root window's: "root".
    std::optional<Geometry> geometry(const std::string& window) const;
    std::optional<Capture> capture(const std::string& window) const;

  private:
    pid_t pid_ = -1;
    pid_t manager_pid_ = -1;
    std::string manager_config_;
    std::string name_;
    std::string error_;
};

// A Wayland compositor (weston) whose output is a window on an X display: it has a seat (the X
// display's keyboard and pointer), and what it shows is read off the X display's root window.
class WaylandCompositor {
  public:
    WaylandCompositor(const XDisplay& on, int width, int height);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& error() const { return error_; }
    // For WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
    const std::string& socket() const { return socket_; }
    const std::string& runtime_dir() const { return runtime_dir_; }
    // The compositor goes away under its clients.
    void kill_compositor();

  private:
    pid_t pid_ = -1;
    std::string socket_;
    std::string runtime_dir_;
    std::string error_;
};

// The program, started on `display` with no terminal: standard input from /dev/null, standard
// output and error into files.
class WindowProgram {
  public:
    // The game (or another program at `program`) on the display; `env` is set on top of the
    // test's environment (std::nullopt: the variable is unset). With `standard_output` (a pipe
    // the test reads, say), standard output goes there instead of into a file, and out() is
    // empty.
    WindowProgram(const XDisplay& display, const std::vector<std::string>& args,
                  const std::map<std::string, std::optional<std::string>>& env = {},
                  const std::string& program = NUMBLITZ_BINARY, int standard_output = -1);
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    // The program's window, once it shows.
    std::optional<std::string> wait_for_window(std::chrono::milliseconds limit);
    std::optional<Capture> capture(const std::string& window) const {
        return display_.capture(window);
    }
    // Exit code (128 + signal after a signal), or -1 if it has not ended within `limit`.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Once it has ended: whether a signal killed it (otherwise it exited by itself).
    bool killed() const { return killed_; }
    void signal(int number) const;
    pid_t pid() const { return pid_; }
    // Whether its main thread is in a write to standard output or in a poll (as when it waits
    // for room there); at any one moment, so a test asks more than once.
    bool writing_or_polling() const;
    std::string out() const;
    std::string err() const;
    // What the sound device played (SDL's disk driver): 16-bit samples.
    const std::string& sound_path() const { return sound_path_; }

  private:
    const XDisplay& display_;
    pid_t pid_ = -1;
    int exit_code_ = -1;
    bool killed_ = false;
    std::string out_path_;
    std::string err_path_;
    std::string sound_path_;
};

}  // namespace nb::test
