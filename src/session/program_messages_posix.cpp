#include "session/program_messages.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(NUMBLITZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "session/stop_signals.hpp"

namespace nb::host {

namespace {

std::mutex silence_mutex;
int messages_fd = -1;  // the program's standard error while descriptor 2 is silenced
int silences = 0;      // silences under way; descriptor 2 is /dev/null while any is
std::terminate_handler earlier_terminate = nullptr;

void write_whole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;  // nowhere left to say it
        done += static_cast<std::size_t>(n);
    }
}

// A terminate report (the run-time library writes it to descriptor 2) reaches the real standard
// error.
[[noreturn]] void terminate_with_standard_error() {
    if (silences > 0 && messages_fd >= 0) ::dup2(messages_fd, STDERR_FILENO);
    if (earlier_terminate != nullptr) earlier_terminate();
    std::abort();
}

int open_null() {
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// Descriptor 2 goes to `target` (-1: /dev/null) unless a silence is under way already; true
// when it went to `target`.
bool begin_silence(int target = -1) {
    const std::lock_guard lock(silence_mutex);
    if (silences++ > 0) return false;
    std::fflush(stderr);
    // A copy of standard error as it is now, for the program's messages while the silence lasts.
    if (messages_fd >= 0) ::close(messages_fd);
    messages_fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (earlier_terminate == nullptr) {
        earlier_terminate = std::set_terminate(terminate_with_standard_error);
    }
#if defined(NUMBLITZ_SANITIZED)
    // The sanitizers' reports go where the program's own messages go.
    if (messages_fd >= 0) {
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(messages_fd)));
    }
#endif
    const int to = target >= 0 ? target : open_null();
    const bool moved = messages_fd >= 0 && to >= 0 && ::dup2(to, STDERR_FILENO) >= 0;
    if (to >= 0 && to != target && to != STDERR_FILENO) ::close(to);
    return moved && target >= 0;
}

// Ends one silence, silence_mutex held; the last one gives descriptor 2 back. False while
// another goes on (or none was under way).
bool end_one_silence() {
    if (silences == 0 || --silences > 0) return false;
    std::fflush(stderr);
    if (messages_fd >= 0) ::dup2(messages_fd, STDERR_FILENO);
    return true;
}

}  // namespace

void program_message(std::string_view text) {
    std::string line = "numblitz: ";
    line += text;
    line += '\n';
    // Standard error in a file that has reached a file size limit (ulimit -f): what fits is
    // written, and the process goes on to its exit code instead of ending with SIGXFSZ.
    const FileSizeSignalIgnored no_signal;
    std::fflush(stderr);
    const std::lock_guard lock(silence_mutex);
    write_whole(silences > 0 && messages_fd >= 0 ? messages_fd : STDERR_FILENO, line);
}

LibraryOutputSilenced::LibraryOutputSilenced() : active_(true) {
    begin_silence();
}

LibraryOutputSilenced::~LibraryOutputSilenced() {
    if (active_) end_silence();
}

void LibraryOutputSilenced::end_silence() {
    const std::lock_guard lock(silence_mutex);
    end_one_silence();
}

LibraryOutputKept::LibraryOutputKept()
    : file_(::memfd_create("numblitz-library-output", MFD_CLOEXEC)) {
    kept_ = begin_silence(file_);
}

std::string LibraryOutputKept::end() {
    if (!std::exchange(active_, false)) return {};
    {
        const std::lock_guard lock(silence_mutex);
        if (!end_one_silence() && kept_) {
            // Another silence goes on: its libraries' output is not ours to keep.
            const int null = open_null();
            if (null >= 0) {
                ::dup2(null, STDERR_FILENO);
                ::close(null);
            }
        }
    }
    std::string text;
    if (kept_) {
        text.resize(MOST_KEPT);
        const ssize_t n = ::pread(file_, text.data(), text.size(), 0);
        text.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    return text;
}

}  // namespace nb::host
