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

class XDisplay {
  public:
    XDisplay(int width, int height);  // starts Xvfb; started() says whether it came up
    explicit XDisplay(std::string name) : name_(std::move(name)) {}  // one started elsewhere
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool started() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }  // of Xvfb
    CommandResult run(std::vector<std::string> argv) const;

  private:
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

// A picture of a window: 0xRRGGBB pixels.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The program, started on `display` with no terminal: standard input from /dev/null, standard
// output and error into files.
class WindowProgram {
  public:
    // The game (or another program at `program`) on the display.
    WindowProgram(const XDisplay& display, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {},
                  const std::string& program = NUMBLITZ_BINARY);
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    // The program's window, once it shows.
    std::optional<std::string> wait_for_window(std::chrono::milliseconds limit);
    std::optional<Capture> capture(const std::string& window) const;
    // Exit code (128 + signal after a signal), or -1 if it has not ended within `limit`.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(30));
    void signal(int number) const;
    pid_t pid() const { return pid_; }
    std::string out() const;
    std::string err() const;

  private:
    const XDisplay& display_;
    pid_t pid_ = -1;
    int exit_code_ = -1;
    std::string out_path_;
    std::string err_path_;
    std::string sound_path_;
};

}  // namespace nb::test
