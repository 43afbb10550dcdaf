/*
 * Drives the window tests from outside, through child processes: a virtual X server, a window
 * manager, a nested Wayland compositor, the program under test, and short-lived X tools whose
 * printed output is parsed. The X server comes first, since its display name goes into the
 * environment of everything started after it. The servers are waited for until they answer, and a
 * failed start leaves a message in error_, while the program is merely launched and then polled.
 * Each child is reaped once, and its pid or exit code is updated at that moment so that later
 * calls and the destructors know where it stands.
 */
#include "x_display.hpp"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace nb::test {

namespace {

// The pointers lead into the strings of `argv`, which must outlive the result. The closing null is
// how the exec functions find the end of the list.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Follows the shell's convention: a child that returned 3 gives 3, one ended by SIGKILL (9) gives
// 128 + 9 = 137.
int exit_code_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child about to run a server: its standard streams to /dev/null.
void quiet_standard_streams() {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
}

// Sends a child `signal`, waits for its end and forgets it (-1); nothing for no child.
void end_child(pid_t& pid, int signal) {
    // kill() takes 0 as the whole process group and -1 as every process it may signal, so neither
    // may get past here.
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace

// Runs a program found on PATH to its end and collects its standard output; its errors are
// discarded. `env` is laid over the inherited environment. The result is ok only for a normal exit
// with status 0, so a program that could not be started (127) is not ok.
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& env) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(null, 2);
        close(out[0]);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args = c_argv(argv);
        execvp(args[0], args.data());
        // Reached only if the exec failed. _exit leaves out the exit handlers and stream flushing
        // that this copy of the test process inherited.
        _exit(127);
    }
    // While the parent holds its own copy of the write end, the read loop below would never see
    // the end of the output.
    close(out[1]);
    CommandResult r;
    char buffer[65536];
    ssize_t n = 0;
    // Reading comes before waitpid: a child with more output than the pipe holds would block in
    // its write and never exit.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        r.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

XDisplay::XDisplay(int width, int height, const std::string& auth_file) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        quiet_standard_streams();
        close(ready[0]);
        // Xvfb picks a free display and writes its number to the descriptor. Without
        // -noreset it starts afresh whenever its last client leaves, and a client that
        // connects meanwhile is refused: one game started right after another ended would
        // fail to open its window now and then ("x11 not available").
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> argv{"Xvfb", "-displayfd", fd,          "-screen", "0",
                                      screen, "-noreset",   "-nolisten", "tcp"};
        if (!auth_file.empty()) argv.insert(argv.end(), {"-auth", auth_file});
        std::vector<char*> args = c_argv(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    // With this copy closed, a server that dies or never starts closes the last write end, so the
    // loop below stops at end of file instead of waiting out its limit.
    close(ready[1]);
    std::string number;
    // The ten seconds count for each byte anew, not for the number as a whole; the newline after
    // the number ends the loop.
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10'000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }
    name_ = ":" + number;
}

XDisplay::~XDisplay() {
    // The window manager is a client of the server, so it goes first. Both get SIGTERM, which lets
    // them shut down in an orderly way.
    end_child(manager_pid_, SIGTERM);
    end_child(pid_, SIGTERM);
    if (!manager_config_.empty()) std::remove(manager_config_.c_str());
}

// Ends the server abruptly, as a crash would, with no chance to tell its clients. It returns once
// the server is reaped, and the destructor then finds no server left to end.
void XDisplay::kill_server() {
    end_child(pid_, SIGKILL);
}

CommandResult XDisplay::run(std::vector<std::string> argv) const {
    return run_command(argv, {{"DISPLAY", name_}});
}

// Returns true once openbox manages the screen, false when it exits early or twenty seconds pass.
// One that is merely slow keeps its pid, and the destructor ends it. A positive `top_margin`
// reserves that many pixels at the top of the screen through a configuration file.
bool XDisplay::start_window_manager(int top_margin) {
    std::vector<std::string> argv{"openbox"};
    if (top_margin > 0) {
        // The process id and display number keep parallel runs apart. substr(1) drops the colon,
        // ":99" giving "99", so the server must have started.
        manager_config_ =
            "/tmp/numblitz-openbox-" + std::to_string(getpid()) + "-" + name_.substr(1) + ".xml";
        // The stream closes at the end of this block, which writes the text out before openbox is
        // forked to read it.
        std::ofstream config(manager_config_);
        config << "<?xml version=\"1.0\"?>\n"
               << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
               << "  <margins><top>" << top_margin << "</top></margins>\n"
               << "</openbox_config>\n";
        argv.insert(argv.end(), {"--config-file", manager_config_});
    }
    manager_pid_ = fork();
    if (manager_pid_ == 0) {
        quiet_standard_streams();
        setenv("DISPLAY", name_.c_str(), 1);
        std::vector<char*> args = c_argv(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    // It manages the screen once it names its own window on the root window (EWMH).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        const CommandResult r = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        if (r.ok && r.out.find("window id #") != std::string::npos) return true;
        int status = 0;
        if (waitpid(manager_pid_, &status, WNOHANG) == manager_pid_) {
            // Already reaped by the waitpid above: the pid may be given to another process, so the
            // destructor must not signal it.
            manager_pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "openbox did not start (is the openbox package installed?)";
    return false;
}

// Asks the window to close as a window manager's close button does, with a WM_DELETE_WINDOW
// message. True means only that the message was sent; whether and when the window closes is up to
// its program.
bool XDisplay::close_window(const std::string& window) const {
    // libX11 as SDL loads it: the tests link no display library of their own.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr) return false;
    const auto open = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(xlib, "XOpenDisplay"));
    const auto atom = reinterpret_cast<decltype(&XInternAtom)>(dlsym(xlib, "XInternAtom"));
    const auto send = reinterpret_cast<decltype(&XSendEvent)>(dlsym(xlib, "XSendEvent"));
    const auto close = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(xlib, "XCloseDisplay"));
    if (open == nullptr || atom == nullptr || send == nullptr || close == nullptr) return false;
    Display* d = open(name_.c_str());
    if (d == nullptr) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    // Base 0 accepts a window id in decimal as well as in hexadecimal with 0x.
    e.xclient.window = std::stoul(window, nullptr, 0);
    e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = send(d, e.xclient.window, False, NoEventMask, &e) != 0;
    close(d);  // which sends what is buffered
    return sent;
}

std::optional<Geometry> XDisplay::geometry(const std::string& window) const {
    const CommandResult r =
        run(window == "root" ? std::vector<std::string>{"xwininfo", "-root"}
                             : std::vector<std::string>{"xwininfo", "-id", window});
    if (!r.ok) return std::nullopt;
    const auto field = [&r](const std::string& name) -> std::optional<int> {
        const auto at = r.out.find(name);
        if (at == std::string::npos) return std::nullopt;
        // stoi skips the blanks after the label and stops at the line's end: "Width: 720" gives
        // 720.
        return std::stoi(r.out.substr(at + name.size()));
    };
    const auto x = field("Absolute upper-left X:");
    const auto y = field("Absolute upper-left Y:");
    const auto width = field("Width:");
    const auto height = field("Height:");
    if (!x || !y || !width || !height) return std::nullopt;
    return Geometry{*x, *y, *width, *height};
}

std::optional<Capture> XDisplay::capture(const std::string& window) const {
    // A binary PPM: "P6", width, height, 255, then the RGB bytes.
    const CommandResult r = run({"import", "-window", window, "-depth", "8", "ppm:-"});
    if (!r.ok) return std::nullopt;
    std::istringstream in(r.out);
    std::string magic;
    Capture c;
    int max = 0;
    in >> magic >> c.width >> c.height >> max;
    // Exactly one whitespace byte separates the 255 from the pixels. Skipping more could swallow
    // pixel bytes that happen to look like blanks.
    in.get();
    if (magic != "P6" || max != 255 || c.width <= 0 || c.height <= 0) return std::nullopt;
    const std::size_t count =
        static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    const auto start = static_cast<std::size_t>(in.tellg());
    if (r.out.size() < start + count * 3) return std::nullopt;
    c.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(r.out.data() + start + i * 3);
        // Packs a pixel as 0xRRGGBB: the bytes FF, 80, 00 become 0xFF8000.
        c.pixels[i] = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return c;
}

// Copies row by row, so pixel (0, 0) of the result is (g.x, g.y) here. The rectangle is not
// clipped to the capture.
Capture Capture::part(const Geometry& g) const {
    Capture out;
    out.width = g.width;
    out.height = g.height;
    out.pixels.reserve(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (int y = g.y; y < g.y + g.height; ++y) {
        for (int x = g.x; x < g.x + g.width; ++x) out.pixels.push_back(at(x, y));
    }
    return out;
}

WaylandCompositor::WaylandCompositor(const XDisplay& on, int width, int height) {
    char dir_template[] = "/tmp/numblitz-wayland-XXXXXX";  // made 0700, as Wayland wants
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        error_ = "cannot make a runtime folder";
        return;
    }
    runtime_dir_ = dir;
    socket_ = "wayland-numblitz";
    const pid_t pid = fork();
    if (pid == 0) {
        quiet_standard_streams();
        setenv("DISPLAY", on.name().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        const std::vector<std::string> argv{"weston",
                                            "--backend=x11-backend.so",
                                            "--use-pixman",
                                            "--no-config",
                                            "--socket=" + socket_,
                                            "--width=" + std::to_string(width),
                                            "--height=" + std::to_string(height)};
        std::vector<char*> args = c_argv(argv);
        execvp(args[0], args.data());
        _exit(127);
    }
    pid_ = pid;
    // Up once its socket is there.
    const std::string path = runtime_dir_ + "/" + socket_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        struct stat st {};
        // The one successful way out, leaving the compositor running. Checking for a socket keeps
        // any other kind of file at that path from counting.
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Ends a compositor that is still running after the time limit; after an early exit pid_ is -1
    // and this does nothing.
    kill_compositor();
    error_ = "weston did not start (is the weston package installed?)";
}

WaylandCompositor::~WaylandCompositor() {
    // The compositor goes first, as its socket lives in the folder removed next.
    kill_compositor();
    if (!runtime_dir_.empty()) std::filesystem::remove_all(runtime_dir_);
}

void WaylandCompositor::kill_compositor() {
    end_child(pid_, SIGKILL);
}

WindowProgram::WindowProgram(const XDisplay& display, const std::vector<std::string>& args,
                             const std::map<std::string, std::optional<std::string>>& env,
                             const std::string& program, int standard_output)
    : display_(display) {
    char dir_template[] = "/tmp/numblitz-window-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    const std::string base = dir != nullptr ? dir : "/tmp";
    out_path_ = base + "/out";
    err_path_ = base + "/err";
    sound_path_ = base + "/sound.raw";
    pid_ = fork();
    if (pid_ == 0) {
        const int null = open("/dev/null", O_RDONLY);
        // A descriptor given by the caller takes the place of the output file, and out() then has
        // no file to read and returns an empty string.
        const int out = standard_output >= 0
                            ? standard_output
                            : open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("DISPLAY", display_.name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // The program is started from no terminal, but its environment is set all the same.
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("COLORTERM", "truecolor", 1);
        // In the sanitizer build: the libraries below SDL keep some memory to the end.
        setenv("LSAN_OPTIONS", "print_suppressions=0:suppressions=" NUMBLITZ_LSAN_SUPPRESSIONS, 1);
        // The speaker plays into a file: sound and the window share SDL in one process.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound_path_.c_str(), 1);
        // Applied last, so a test can override any setting above; an entry without a value removes
        // the variable.
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a = c_argv(argv);
        execv(program.c_str(), a.data());
        _exit(127);
    }
}

WindowProgram::~WindowProgram() {
    // A zero limit makes a single check, and -1 means still running. The kill is followed by a
    // wait without that limit, so the files are removed after the program has ended.
    if (wait_exit(std::chrono::milliseconds(0)) == -1) {
        kill(pid_, SIGKILL);
        wait_exit();
    }
    std::remove(out_path_.c_str());
    std::remove(err_path_.c_str());
    std::remove(sound_path_.c_str());
    // Cuts "/out" off the path to get the folder. rmdir takes only an empty one, hence the three
    // removals before it.
    rmdir(out_path_.substr(0, out_path_.rfind('/')).c_str());
}

// Gives the id of the first window with exactly this title, or nothing when the limit passes or
// the program exits first.
std::optional<std::string> WindowProgram::wait_for_window(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const CommandResult r = display_.run({"xdotool", "search", "--name", "^NUMBLITZ$"});
        if (r.ok && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
        if (wait_exit(std::chrono::milliseconds(0)) != -1) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

int WindowProgram::wait_exit(std::chrono::milliseconds limit) {
    // A child can be reaped only once, so the code is kept for later calls.
    if (exit_code_ != -1) return exit_code_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_code_ = exit_code_of(status);
            // Tells a program ended by a signal from one that itself returned a code such as 137.
            killed_ = WIFSIGNALED(status);
            return exit_code_;
        }
        // Tested after waitpid, so even a limit of zero looks once.
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void WindowProgram::signal(int number) const {
    kill(pid_, number);
}

bool WindowProgram::writing_or_polling() const {
    // The system call its main thread is in, and the first argument: "1 0x1 ..." for a write to
    // standard output on x86-64.
    std::istringstream call(read_file("/proc/" + std::to_string(pid_) + "/syscall"));
    // When the thread is in no system call the file says "running", which fails to parse and sets
    // the number to 0; an unreadable file leaves -1. Neither counts as writing or polling.
    long number = -1;
    std::string first;
    call >> number >> first;
    return (number == SYS_write && first == "0x1") || number == SYS_poll || number == SYS_ppoll;
}

// Read afresh at each call, so while the program runs this is what it has written so far.
std::string WindowProgram::out() const {
    return read_file(out_path_);
}
std::string WindowProgram::err() const {
    return read_file(err_path_);
}

}  // namespace nb::test
