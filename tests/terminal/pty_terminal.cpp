#include "pty_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "text/cp437.hpp"

namespace nb::test {

namespace {

// The value is a union, so the member read has to fit the property: mouse is a number, the other
// two are booleans. Returning 1 tells libvterm that the property was accepted.
int screen_settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<PtyTerminal*>(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
        case VTERM_PROP_ALTSCREEN:
            t->set_property(prop, val->boolean);
            break;
        case VTERM_PROP_MOUSE:
            t->set_property(prop, val->number);
            break;
        default:
            break;
    }
    return 1;
}

// The entries are positional, so their order must stay that of libvterm's struct. The library
// keeps the pointer, which is why the table has static storage.
const VTermScreenCallbacks SCREEN_CALLBACKS = {
    nullptr,             // damage
    nullptr,             // moverect
    nullptr,             // movecursor
    screen_settermprop,  // settermprop
    nullptr,             // bell
    nullptr,             // resize
    nullptr,             // sb_pushline
    nullptr,             // sb_popline
};

void to_terminal(const char* s, size_t len, void* user) {
    // What the terminal answers (device reports) goes back to the program.
    static_cast<PtyTerminal*>(user)->answer(std::string_view(s, len));
}

// In the child: the program with the tests' environment, and nothing of the terminal the tests
// were started from: its type, colour depth, and a multiplexer it runs in. LD_PRELOAD and
// FAKETIME go through: the runs at fixed moments start the program's clock there.
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& env,
                               rlim_t file_size_limit = RLIM_INFINITY) {
    // Set after the fork, so the limit binds the program and not the tests. Status 126 means the
    // preparation failed, 127 below that the exec did. _exit leaves alone the exit handlers and
    // stdio buffers copied from the test process.
    if (file_size_limit != RLIM_INFINITY) {
        const rlimit limit{file_size_limit, file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // The size comes from the terminal alone, the character set from the program.
    for (const char* name :
         {"COLUMNS", "LINES", "LANG", "LC_ALL", "LC_CTYPE", "COLORTERM", "TMUX", "STY"}) {
        unsetenv(name);
    }
    setenv("TERM", "xterm-256color", 1);
    // Applied last, so a test can replace TERM or bring back a name removed above.
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
}

// In the stand-in for the shell, while its job runs: what a shell with job control does when the
// job stops (the terminal back in its own foreground, its own modes back) and on "fg" from
// `control` (the job in the foreground, then SIGCONT). The job's end status.
int wait_as_shell(pid_t program, int control) {
    termios own{};
    // SIGTTOU is ignored because this process is in the background while the job runs: taking the
    // foreground or setting modes from there would otherwise stop it too.
    const bool have_own = tcgetattr(STDIN_FILENO, &own) == 0;
    ::signal(SIGTTOU, SIG_IGN);
    bool control_open = true;
    for (;;) {
        int status = 0;
        // WUNTRACED reports stops as well as the end, and WNOHANG lets the same loop watch
        // `control`. A stop is reported once, so the terminal is taken back once per stop.
        const pid_t r = waitpid(program, &status, WUNTRACED | WNOHANG);
        if (r == program && !WIFSTOPPED(status)) return status;
        if (r == program) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            if (have_own) tcsetattr(STDIN_FILENO, TCSADRAIN, &own);
            continue;
        }
        if (r < 0 && errno != EINTR) return 0;
        pollfd fd{control, POLLIN, 0};
        // A closed pipe always polls as ready. After its end the loop sleeps 5 ms instead, or it
        // would spin until the job ends.
        if (!control_open) {
            poll(nullptr, 0, 5);
        } else if (poll(&fd, 1, 5) > 0) {
            char command = 0;
            if (read(control, &command, 1) != 1) {
                control_open = false;
                continue;
            }
            // The foreground comes before SIGCONT: a job that woke in the background and read the
            // terminal would be stopped again. The negative pid reaches the job's whole process
            // group.
            tcsetpgrp(STDIN_FILENO, program);
            kill(-program, SIGCONT);
        }
    }
}

// In the stand-in for the shell, once the program has ended: the terminal back in its
// foreground, input as a line editor takes it (no echo, no lines), and whatever arrives within
// a moment written to `report` after the modes the program left.
void read_as_shell(int report) {
    ::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios modes{};
    const bool found = tcgetattr(STDIN_FILENO, &modes) == 0;
    // First the modes as the program left them.
    [[maybe_unused]] const ssize_t told = write(report, &modes, sizeof modes);
    if (found) {
        // Without ICANON, bytes not yet ended by a newline can be read too. VMIN and VTIME of 0
        // make a read return at once with what is there.
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = 0;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    // Ends after four quiet polls in total, about 200 ms of silence; arriving bytes do not set the
    // count back. A failed read counts as quiet, so a terminal that has hung up ends the loop as
    // well.
    for (int quiet_polls = 0; quiet_polls < 4;) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        char buffer[512];
        const ssize_t n = poll(&fd, 1, 50) > 0 ? read(STDIN_FILENO, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            ++quiet_polls;
            continue;
        }
        [[maybe_unused]] const ssize_t w = write(report, buffer, static_cast<std::size_t>(n));
    }
}

// Maps a colour to one number in three separate ranges: -1 for the terminal's default, the palette
// index for an indexed colour, and 1000 upwards for RGB. Red 1, green 2, blue 3 gives 1000 + 65536
// + 512 + 3 = 67051.
int colour_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 1000 + c.rgb.red * 65536 + c.rgb.green * 256 + c.rgb.blue;
}

}  // namespace

PtyTerminal::PtyTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    // The callbacks come before the reset so that the properties it sets reach set_property.
    // libvterm keeps `this`, so the object must stay at its address.
    vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, this);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, to_terminal, this);
}

PtyTerminal::~PtyTerminal() {
    if (program_ != child_ && program_ > 0 && !exited_) kill(program_, SIGKILL);
    if (child_ > 0 && !exited_) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (typed_fd_ >= 0) close(typed_fd_);
    if (shell_control_fd_ >= 0) close(shell_control_fd_);
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
}

void PtyTerminal::set_property(int property, int value) {
    switch (property) {
        case VTERM_PROP_CURSORVISIBLE:
            cursor_visible_ = value != 0;
            break;
        case VTERM_PROP_ALTSCREEN:
            alternate_screen_ = value != 0;
            break;
        case VTERM_PROP_MOUSE:
            mouse_mode_ = value;
            break;
        default:
            break;
    }
}

// Called from inside vterm_input_write when output holds a query. A negative delay makes a
// terminal that does not answer; a delay of zero sends at once, unless earlier answers are still
// waiting.
void PtyTerminal::answer(std::string_view bytes) {
    if (answer_delay_.count() < 0) return;
    answers_.push_back({std::chrono::steady_clock::now() + answer_delay_, std::string(bytes)});
    send_answers();
}

void PtyTerminal::send_answers() {
    const auto now = std::chrono::steady_clock::now();
    // Answers leave in the order they were queued: one that is not yet due holds back those behind
    // it, even if their delay was shorter.
    while (!answers_.empty() && answers_.front().due <= now) {
        std::string bytes = answers_.front().bytes;
        // This is the reply to a status query. The prepared keys go in the same write, as if typed
        // just before the reply was read; the comparison needs the reply to be the whole queued
        // piece.
        if (bytes == "\x1b[0n") {
            bytes += typed_with_status_answer_;
            ++status_answers_;
        }
        if (master_ >= 0) [[maybe_unused]]
            auto n = write(master_, bytes.data(), bytes.size());
        answers_.erase(answers_.begin());
    }
}

// Goes straight to libvterm, past feed: mode 47 is not rewritten here, and a sequence held back
// from the program's output stays held.
void PtyTerminal::print(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::start(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& env) {
    start_program(NUMBLITZ_BINARY, arguments, env);
}

void PtyTerminal::start_program(const std::string& path, const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& env) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    // The size is given at creation, so the program finds it on its first look. forkpty also makes
    // the terminal the child's controlling terminal.
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        // A traced program stops at its exec and stays there until signal_after_write takes it on.
        if (traced_ && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
        exec_program(path, arguments, env, file_size_limit_);
    }
    child_ = pid;
    program_ = pid;
    // read_output reads until nothing is left, which would block forever on a quiet program if the
    // master were blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void PtyTerminal::start_in_job(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& env) {
    int pid_pipe[2];
    int typed_pipe[2];
    int control_pipe[2];
    // Close-on-exec keeps the pipes out of the program. A write end left open there could keep
    // read_after_exit from seeing the end of the report.
    if (pipe2(pid_pipe, O_CLOEXEC) != 0 || pipe2(typed_pipe, O_CLOEXEC) != 0 ||
        pipe2(control_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    const pid_t shell = forkpty(&master_, nullptr, nullptr, &size);
    if (shell < 0) throw std::runtime_error("forkpty failed");
    if (shell == 0) {
        close(pid_pipe[0]);
        close(typed_pipe[0]);
        close(control_pipe[1]);
        const pid_t program = fork();
        if (program == 0) {
            // A job of its own in the foreground, before the program looks at the terminal.
            setpgid(0, 0);
            ::signal(SIGTTOU, SIG_IGN);
            tcsetpgrp(STDIN_FILENO, getpid());
            ::signal(SIGTTOU, SIG_DFL);
            exec_program(NUMBLITZ_BINARY, arguments, env, file_size_limit_);
        }
        // Both sides of the fork set the group, so it exists whichever of them runs first.
        setpgid(program, program);
        [[maybe_unused]] const ssize_t w = write(pid_pipe[1], &program, sizeof program);
        int status = 0;
        if (shell_takes_stops_) {
            status = wait_as_shell(program, control_pipe[0]);
        } else {
            while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
            }
        }
        read_as_shell(typed_pipe[1]);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    close(pid_pipe[1]);
    close(typed_pipe[1]);
    close(control_pipe[0]);
    shell_control_fd_ = control_pipe[1];
    child_ = shell;
    pid_t program = -1;
    const bool told = read(pid_pipe[0], &program, sizeof program) == sizeof program;
    close(pid_pipe[0]);
    if (!told) throw std::runtime_error("the job did not start");
    program_ = program;
    typed_fd_ = typed_pipe[0];
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// One byte stands for one "fg"; its value is not looked at. It takes effect only in a job started
// with shell_takes_stops_ set, since wait_as_shell is what reads it, and does nothing after a
// direct start.
void PtyTerminal::continue_in_foreground() {
    const char command = 'f';
    if (shell_control_fd_ >= 0) [[maybe_unused]]
        auto n = write(shell_control_fd_, &command, 1);
}

// Steps a program started by start_program with traced_ set from system call to system call, until
// a write holding `bytes` has returned, then sends `signal` and lets the program run on untraced.
// False means that the program ended first or that tracing failed; on an end, the exit status is
// recorded here because this wait has used it up.
bool PtyTerminal::signal_after_write(std::string_view bytes, int signal) {
    const auto ended = [&](int status) {
        exited_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    };
    int status = 0;
    // Stopped at its start (the exec).
    if (waitpid(child_, &status, 0) != child_) return false;
    if (!WIFSTOPPED(status)) return ended(status);
    // TRACESYSGOOD marks system call stops with 0x80, so they show as 5 | 0x80 = 133 and differ
    // from a real SIGTRAP of 5. EXITKILL ends the program if the tests die while tracing.
    if (ptrace(PTRACE_SETOPTIONS, child_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) !=
        0) {
        return false;
    }
    bool holds = false;  // the write under way holds the bytes
    int deliver = 0;     // a signal for the program, passed on
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child_, nullptr, deliver) != 0) return false;
        deliver = 0;
        if (waitpid(child_, &status, 0) != child_) return false;
        if (!WIFSTOPPED(status)) return ended(status);
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // Another stop is a signal on its way to the program. It is handed over with the next
            // resume, or tracing would swallow it.
            deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info call{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child_, sizeof call, &call) <= 0) return false;
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY) {
            holds = false;
            if (call.entry.nr != SYS_write) continue;
            // The bytes must lie within one write, in its first 65536 bytes: text split over two
            // writes is not found. They are copied from the program's memory, and a short copy is
            // searched as far as it goes.
            std::string written(std::min<std::uint64_t>(call.entry.args[2], 1 << 16), '\0');
            const iovec local{written.data(), written.size()};
            const iovec remote{reinterpret_cast<void*>(call.entry.args[1]), written.size()};
            const ssize_t n = process_vm_readv(child_, &local, 1, &remote, 1, 0);
            holds = n > 0 &&
                    written.substr(0, static_cast<std::size_t>(n)).find(bytes) != std::string::npos;
        } else if (call.op == PTRACE_SYSCALL_INFO_EXIT && holds) {
            // Pending when it goes on: it comes before the program's next instruction.
            kill(child_, signal);
            return ptrace(PTRACE_DETACH, child_, nullptr, 0) == 0;
        }
    }
}

void PtyTerminal::read_after_exit() {
    if (typed_fd_ < 0) return;
    std::string report;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(typed_fd_, buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(typed_fd_);
    typed_fd_ = -1;
    if (report.size() < sizeof(termios)) return;
    std::memcpy(&modes_at_exit_, report.data(), sizeof(termios));
    typed_after_exit_ = report.substr(sizeof(termios));
}

std::string PtyTerminal::typed_after_exit() {
    read_after_exit();
    return typed_after_exit_;
}

termios PtyTerminal::modes_at_exit() {
    read_after_exit();
    return modes_at_exit_;
}

bool PtyTerminal::program_stopped() const {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(program_) + "/stat").c_str(), "r");
    if (f == nullptr) return false;
    char line[512] = {};
    const bool read_it = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const char* after_name = read_it ? std::strrchr(line, ')') : nullptr;
    return after_name != nullptr && (after_name[2] == 'T' || after_name[2] == 't');
}

termios PtyTerminal::modes() const {
    // The master's terminal ioctls act on the program's side of the pair.
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

void PtyTerminal::send(std::string_view bytes, bool byte_at_a_time) {
    // One byte at a time, except that an Escape goes with the byte after it: a gap there longer
    // than the Escape timeout makes it a lone Escape, which a loaded machine would make of a
    // mouse report now and then. The decoder's own tests step over that gap with their clock.
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < bytes.size(); i += n) {
        std::size_t done = 0;
        // The length of the next piece: the whole rest, or two bytes from an Escape that has a
        // successor, or one. "\x1b[A" byte by byte goes as "\x1b[" and then "A".
        n = !byte_at_a_time ? bytes.size() - i : bytes[i] == '\x1b' && i + 1 < bytes.size() ? 2 : 1;
        while (done < n) {
            const ssize_t w = write(master_, bytes.data() + i + done, n - done);
            // The terminal's input is full. Pumping reads the program's output meanwhile, so a
            // program that is itself stuck writing can get back to reading.
            if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pump(1);
                continue;
            }
            if (w <= 0) return;
            done += static_cast<std::size_t>(w);
        }
        // One byte per read: let the program take each before the next comes.
        if (byte_at_a_time) pump(1);
    }
}

// Sends a press and a release of the left button as SGR mouse reports. Cells count from 0 here and
// from 1 in the report, so click(0, 0) sends "\x1b[<0;1;1M" and then the same ending in "m".
void PtyTerminal::click(int column, int row, bool byte_at_a_time) {
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m", byte_at_a_time);
}

void PtyTerminal::signal(int number) {
    kill(program_, number);
}

void PtyTerminal::hang_up() {
    close(master_);
    // With -1, poll skips the descriptor, so pump still waits and notices the exit, and the
    // destructor does not close it twice.
    master_ = -1;
}

void PtyTerminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel sends SIGWINCH to the foreground group when the size differs from the one before.
    // libvterm has the new size by then, so the redraw lands on a screen that fits.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::drain() {
    feed(read_output());
}

void PtyTerminal::feed(std::string_view bytes) {
    // libvterm switches to the alternate screen for xterm's modes 1047 and 1049, not for the
    // first of them, 47 (xterm-mono's "smcup"): this terminal, as xterm, takes 47 as 1047.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> MODE_47 = {{
        {"\x1b[?47h", "\x1b[?1047h"},
        {"\x1b[?47l", "\x1b[?1047l"},
    }};
    // Output cut after "\x1b[?4" leaves those bytes in held_; when "7h" comes next, the joined
    // text is recognised and passed on as "\x1b[?1047h". A lone Escape at the end is held in the
    // same way until more output comes.
    std::string in = held_ + std::string(bytes);
    held_.clear();
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        bool replaced = false;
        for (const auto& [mode, as] : MODE_47) {
            if (in.compare(i, mode.size(), mode) == 0) {
                out += as;
                i += mode.size() - 1;
                replaced = true;
                break;
            }
            // A sequence cut off by the end of this output waits for the rest of it.
            if (in.size() - i < mode.size() && mode.starts_with(std::string_view(in).substr(i))) {
                held_ = in.substr(i);
                i = in.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += in[i];
    }
    if (!out.empty()) vterm_input_write(vt_, out.data(), out.size());
}

std::string PtyTerminal::read_output() {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        // Stops when there is nothing to read for now, and also on the error a master gives once
        // the program's side is closed. The count is of bytes as the program wrote them, before
        // feed rewrites mode 47.
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        output_bytes_ += static_cast<std::uint64_t>(n);
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// For bytes the caller has already taken with read_output. They are fed before the final drain,
// which keeps the last output in order.
void PtyTerminal::show_output(std::string_view bytes) {
    feed(bytes);
    if (!exited_ && child_ > 0) {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            exited_ = true;
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            drain();  // what it wrote last is still in the pseudo-terminal
        }
    }
}

// One turn of the terminal: due answers go out, output is awaited for at most `wait_ms` and shown,
// and an exit is noticed. The status can be collected just once, so exited_ guards the wait.
void PtyTerminal::pump(int wait_ms) {
    send_answers();
    pollfd fd{master_, POLLIN, 0};
    // Output is left in the pseudo-terminal, so a program that keeps writing fills it and blocks.
    // The sleep keeps the caller's timing the same.
    if (reading_stopped_) {
        poll(nullptr, 0, wait_ms);
    } else if (poll(&fd, 1, wait_ms) > 0) {
        drain();
    }
    if (!exited_ && child_ > 0) {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            exited_ = true;
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (!reading_stopped_) drain();  // what it wrote last is still in the pseudo-terminal
        }
    }
}

bool PtyTerminal::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        pump(5);
        if (done()) return true;
        if (exited_) {
            // One more round after the exit, so that the condition is judged on the final screen
            // and the loop need not run out its time.
            pump(0);
            return done();
        }
    }
    return done();
}

bool PtyTerminal::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_for([&] { return contains(text); }, timeout);
}

int PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
    wait_for([&] { return exited_; }, timeout);
    // -1 means still running at the timeout; a program killed by a signal gives 128 plus its
    // number.
    return exited_ ? exit_code_ : -1;
}

TermCell PtyTerminal::cell(int column, int row) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    TermCell t;
    // libvterm gives 0 for a cell that was never written, which reads as a blank. Of a character
    // with combining marks, the base alone is kept.
    t.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    t.width = c.width;
    t.fg = colour_index(c.fg, true);
    t.bg = colour_index(c.bg, false);
    t.bold = c.attrs.bold != 0;
    t.reverse = c.attrs.reverse != 0;
    return t;
}

std::string PtyTerminal::row_text(int row) const {
    std::string out;
    for (int c = 0; c < columns_;) {
        const TermCell t = cell(c, row);
        host::append_utf8(out, t.ch);
        // A wide character fills two columns and the second holds no character of its own, so it
        // is stepped over.
        c += t.width > 1 ? t.width : 1;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Reads a 40-column picture in which one PC column takes two terminal columns, by looking at the
// even columns. Full-width forms become plain ASCII so that tests can compare ordinary text:
// U+FF21 gives 0xFF21 - 0xFF01 + 0x21 = 0x41, 'A'.
std::string PtyTerminal::doubled_text(int row) const {
    std::string out;
    for (int c = 0; c + 1 < columns_; c += 2) {
        char32_t ch = cell(c, row).ch;
        if (ch >= 0xFF01 && ch <= 0xFF5E) ch = ch - 0xFF01 + 0x21;
        host::append_utf8(out, ch);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string PtyTerminal::screen_text() const {
    std::string out = "\n";
    // Each piece appended on its own: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal
    // prefixed to a temporary string.
    const auto add_row = [&out](const std::string& text) {
        out += '|';
        out += text;
        out += '\n';
    };
    for (int r = 0; r < rows_; ++r) add_row(row_text(r));
    out += "as the 40-column picture:\n";
    for (int r = 0; r < rows_; ++r) add_row(doubled_text(r));
    return out;
}

bool PtyTerminal::contains(std::string_view text) const {
    for (int r = 0; r < rows_; ++r) {
        // Rows are searched one by one with their trailing blanks cut: text running over a row's
        // end is not found, nor is one that ends in blanks past the row's last character.
        if (row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
}

int PtyTerminal::cursor_column() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col;
}

int PtyTerminal::cursor_row() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row;
}

// Works like wait_for, but also appends the output to `bytes` as the program wrote it, before feed
// changes it. It reads even when reading_stopped_ is set, and does one round before it looks at
// the timeout.
bool PtyTerminal::wait_recording(const std::function<bool()>& done, std::string& bytes,
                                 std::chrono::milliseconds timeout) {
    const auto take = [&] {
        const std::string taken = read_output();
        bytes += taken;
        feed(taken);
    };
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        send_answers();
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0) take();
        if (!exited_ && child_ > 0) {
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                take();
            }
        }
        if (done()) return true;
        if (exited_ || std::chrono::steady_clock::now() >= end) return done();
    }
}

// Tells the program a size that libvterm and columns_ and rows_ do not follow. SIGWINCH is sent by
// hand because the kernel sends none when the size is the one already set.
void PtyTerminal::claim_size(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
    kill(child_, SIGWINCH);
}

}  // namespace nb::test
