// The C run-time library's descriptors, opened by the file's UTF-16 name: any name the player
// can type, in binary mode (the rows are the same bytes as on Linux), not inherited by children.
// Opening a pipe or a device never waits on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <climits>

#include "text/utf16.hpp"
#include "times/file_calls.hpp"

namespace nb::times::file_calls {

int open_for_appending(const std::string& path) {
    return ::_wopen(host::utf8_to_utf16(path).c_str(),
                    _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

bool wait_as_usual(int) {
    return true;
}

// A lock on one byte far past any data, as flock is: it keeps the other starts out, never a
// write (Windows' locks are mandatory for the bytes they cover).
OVERLAPPED lock_place() {
    OVERLAPPED place{};
    place.Offset = 0xFFFF'FFFFU;
    place.OffsetHigh = 0x7FFF'FFFFU;
    return place;
}

bool lock(int fd) {
    OVERLAPPED place = lock_place();
    return LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK, 0, 1,
                      0, &place) != 0;
}

void unlock(int fd) {
    OVERLAPPED place = lock_place();
    UnlockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), 0, 1, 0, &place);
}

std::int64_t size_of(int fd) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t write_some(int fd, const char* data, std::size_t size) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    return ::_write(fd, data, count);
}

void close(int fd) {
    ::_close(fd);
}

}  // namespace nb::times::file_calls
