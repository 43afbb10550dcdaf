#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "times/file_calls.hpp"

namespace nb::times::file_calls {

int open_for_appending(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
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
