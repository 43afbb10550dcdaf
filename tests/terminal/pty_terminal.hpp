// A terminal for end-to-end tests: the program runs in a pseudo-terminal whose output drives
// libvterm, and the test reads back cells, colours, cursor and modes as a person would see them.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace nb::test {

struct TermCell {
    char32_t ch = U' ';
    int width = 1;
    int fg = -1;  // palette index; -1 the default colour
    int bg = -1;
    bool bold = false;
    bool reverse = false;
};

class PtyTerminal {
  public:
    PtyTerminal(int columns, int rows);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Output that stood on the terminal before the program started (a shell's lines).
    void print(std::string_view bytes);
    // Starts the binary with the arguments and the tests' environment, with `env` on top:
    // TERM=xterm-256color, and none of COLORTERM, TMUX, STY, LANG, LC_ALL, LC_CTYPE, COLUMNS,
    // LINES unless `env` sets them. What else the tests run with reaches the program: LD_PRELOAD,
    // FAKETIME and TZ in the runs at fixed moments (libfaketime, support/farewell.hpp).
    void start(const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& env = {});
    // The same with another program (the benchmarks also run a reference and valgrind).
    void start_program(const std::string& path, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& env = {});

    // The same as a job of a shell: the program in a process group of its own in the
    // terminal's foreground, its parent a stand-in for the shell in the same session, so job
    // control stops it (a session leader's own group is orphaned, and the kernel does not stop
    // those). When the program has ended, the stand-in takes the terminal back, as a shell
    // does, and reads for a moment what is still typed there (typed_after_exit()). exited()
    // and wait_exit() then report the program's end.
    void start_in_job(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& env = {});
    // Before start_in_job: the stand-in does what a shell with job control does when its job
    // stops (however it was stopped): it takes the terminal back in its foreground and puts its
    // own modes back (those the terminal had when it started). continue_in_foreground() is then
    // its "fg": the job in the foreground again, then SIGCONT.
    void take_terminal_at_stops() { shell_takes_stops_ = true; }
    void continue_in_foreground();
    // What reached the shell as typed text after the program ended (start_in_job only).
    std::string typed_after_exit();
    // The terminal's modes as the program left them (start_in_job only).
    termios modes_at_exit();
    // The program's process: the same as pid() unless it runs as a job.
    pid_t program_pid() const { return program_; }
    // Whether the program's process is stopped (job control), as the kernel reports it.
    bool program_stopped() const;
    // The terminal's modes as the program has set them.
    termios modes() const;
    // The terminal stops taking the program's output, as a frozen terminal does: its buffers
    // fill and the program's writes find no room. resume_reading() takes what is waiting.
    void stop_reading() { reading_stopped_ = true; }
    void resume_reading() { reading_stopped_ = false; }

    // Before a start: the program's file size limit (RLIMIT_FSIZE, as ulimit -f sets it).
    void limit_file_size(rlim_t bytes) { file_size_limit_ = bytes; }
    // What the terminal answers (device status and cursor reports) reaches the program only
    // this long after the terminal has read the request, as over a slow line; never when
    // negative.
    void delay_answers(std::chrono::milliseconds delay) { answer_delay_ = delay; }
    // Bytes typed right behind each answer to the status request, in the same write, as a key
    // pressed the moment the terminal answered.
    void type_with_status_answer(std::string bytes) {
        typed_with_status_answer_ = std::move(bytes);
    }
    // How many answers to the status request have reached the program so far.
    int status_answers() const { return status_answers_; }
    // Before start(): the program is started traced (ptrace), stopped before its first
    // instruction, for signal_after_write().
    void trace_from_start() { traced_ = true; }
    // Lets the traced program run until a write of its own that holds `bytes` has returned, then
    // sends it `signal` and lets it go on untraced, so that the signal comes right after that
    // write, before the program does anything else. False if it ended first.
    bool signal_after_write(std::string_view bytes, int signal);

    // Types bytes, all at once or one write per byte.
    void send(std::string_view bytes, bool byte_at_a_time = false);
    // SGR mouse reports for a left click on a terminal cell (0-based).
    void click(int column, int row, bool byte_at_a_time = false);
    void signal(int number);
    // Closes the terminal under the program, as closing its window does.
    void hang_up();
    void resize(int columns, int rows);

    // Takes the program's output until `done` holds or the time is up; whether it held.
    bool wait_for(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the process to end: its exit code, or 128 + the signal that killed it; -1 if it
    // did not end in time.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool exited() const { return exited_; }

    TermCell cell(int column, int row) const;
    // A row as UTF-8, trailing blanks removed; the second half of a wide character is skipped.
    std::string row_text(int row) const;
    // A row of the doubled 40-column picture from the left edge: one character per two
    // columns, fullwidth forms as their plain characters, trailing blanks removed.
    std::string doubled_text(int row) const;
    std::string screen_text() const;  // every row, for failure messages
    bool contains(std::string_view text) const;

    int cursor_column() const;
    int cursor_row() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }
    int mouse_mode() const { return mouse_mode_; }  // VTERM_PROP_MOUSE_*: 0 off
    pid_t pid() const { return child_; }
    std::uint64_t output_bytes() const { return output_bytes_; }  // taken from the program so far
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // libvterm's callbacks.
    void set_property(int property, int value);
    void answer(std::string_view bytes);

    // For a caller that waits on several terminals at once (output_fd()): what the program has
    // written so far, taken without waiting and not yet shown; then shown (as the terminal
    // would show it) with show_output(), which also notes the program's end.
    std::string read_output();
    void show_output(std::string_view bytes);
    int output_fd() const { return master_; }

    // As wait_for, and every byte the program writes meanwhile is added to `bytes` too.
    bool wait_recording(const std::function<bool()>& done, std::string& bytes,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Tells the program the terminal has this size, while libvterm keeps its own (a size too
    // large for it to hold), and sends SIGWINCH.
    void claim_size(int columns, int rows);

  private:
    // Feeds libvterm everything the program has written so far.
    void drain();
    // Feeds libvterm bytes the program wrote.
    void feed(std::string_view bytes);
    void read_after_exit();
    void pump(int wait_ms);
    // Sends the answers whose time has come.
    void send_answers();

    int columns_;
    int rows_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    pid_t child_ = -1;
    pid_t program_ = -1;
    int typed_fd_ = -1;
    std::string typed_after_exit_;
    termios modes_at_exit_{};
    bool reading_stopped_ = false;
    bool exited_ = false;
    int exit_code_ = -1;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    int mouse_mode_ = 0;
    std::uint64_t output_bytes_ = 0;
    std::string held_;  // the start of a sequence the program's output so far ended in
    bool shell_takes_stops_ = false;
    int shell_control_fd_ = -1;  // to the stand-in shell: "fg"
    rlim_t file_size_limit_ = RLIM_INFINITY;
    bool traced_ = false;
    std::chrono::milliseconds answer_delay_{0};
    struct Answer {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    std::vector<Answer> answers_;  // held back by delay_answers()
    std::string typed_with_status_answer_;
    int status_answers_ = 0;
};

}  // namespace nb::test
