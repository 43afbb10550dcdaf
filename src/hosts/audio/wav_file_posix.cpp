#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/audio/wav_file.hpp"
#include "text/utf8.hpp"

namespace nb::host::wav_file {

namespace {

std::string unfit_kind(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode)) {
        struct stat null {};
        if (::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev)
            return {};
    }
    return "a device";
}

}  // namespace

std::string unfit_kind(const std::string& path) {
    struct stat st {};
    // A name not taken yet becomes a regular file; one that cannot be looked at is reported
    // when it is opened.
    if (::stat(path.c_str(), &st) != 0) return {};
    return unfit_kind(st);
}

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
    kind = unfit_kind(st);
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

}  // namespace nb::host::wav_file
