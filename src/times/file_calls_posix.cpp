/*
 * Each call is a thin layer over one POSIX call or two; a failed open, size or write leaves errno
 * for the caller.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "times/file_calls.hpp"

namespace nb::times::file_calls {

int open_for_appending(const std::string& path) {
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);
}

bool wait_as_usual(int fd) {
    // F_SETFL replaces the whole set of status flags, so the old ones are read first to keep
    // O_APPEND.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool lock(int fd) {
    return ::flock(fd, LOCK_EX) == 0;
}

void unlock(int fd) {
    ::flock(fd, LOCK_UN);
}

std::int64_t size_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t write_some(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

void close(int fd) {
    ::close(fd);
}

}  // namespace nb::times::file_calls
