#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/audio/wav_file.hpp"
#include "session/output_files.hpp"
#include "text/utf8.hpp"

namespace nb::host::wav_file {

std::FILE* open_emptied(const std::string& path, std::string& kind, std::string& error) {
    // Not blocking: what the name stands for may have changed since it was looked at (a FIFO
    // would wait here for a reader). What was opened is looked at again.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = cannot_write(path, errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = cannot_write(path, errno);
        ::close(fd);
        return nullptr;
    }
    kind = unfit_output_kind_of(fd);
    if (!kind.empty()) {
        ::close(fd);
        return nullptr;
    }
    // A file that was there is replaced; writes wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if ((S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = cannot_write(path, errno);
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        error = cannot_write(path, errno);
        ::close(fd);
    }
    return file;
}

int descriptor_of(std::FILE* file) {
    return ::fileno(file);
}

int size_of(int fd, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return 0;
}

int write_at_start(int fd, const void* data, std::size_t size) {
    const ssize_t n = ::pwrite(fd, data, size, 0);
    if (n < 0) return errno;
    return n == static_cast<ssize_t>(size) ? 0 : EIO;
}

}  // namespace nb::host::wav_file
