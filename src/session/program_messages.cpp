#include "session/program_messages.hpp"

#include <fcntl.h>
#include <unistd.h>

#if defined(NUMBLITZ_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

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

void begin_silence() {
    const std::lock_guard lock(silence_mutex);
    if (silences++ > 0) return;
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
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (messages_fd >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0 && null != STDERR_FILENO) ::close(null);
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
    if (silences == 0 || --silences > 0) return;
    std::fflush(stderr);
    if (messages_fd >= 0) ::dup2(messages_fd, STDERR_FILENO);
}

}  // namespace nb::host
