// The C run-time library's descriptors over files opened by their UTF-16 names: any name the
// player can type, binary (the rows are the same bytes as on Linux), not inherited by children.
// Opening a pipe or a device never waits on Windows.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "text/utf16.hpp"
#include "times/file_calls.hpp"

namespace nb::times::file_calls {

int open_for_appending(const std::string& path) {
    // Append access alone: every write lands at the file's end as one piece, whoever else
    // appends (the run-time library's own _O_APPEND seeks to the end and then writes, and two
    // games on one file lose rows to each other between the two).
    const HANDLE handle = CreateFileW(host::utf8_to_utf16(path).c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                errno = ENOENT;
                break;
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
                errno = EACCES;
                break;
            case ERROR_INVALID_NAME:
                errno = EINVAL;
                break;
            default:
                errno = EIO;
        }
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

bool wait_as_usual(int) {
    return true;
}

namespace {

// Locks on single bytes far past any data, as flock's are: they keep the other games out,
// never a write (Windows' locks are mandatory for the bytes they cover). One is the start's,
// around the look at the size and the header; one each write's, taken inside the start's.
enum class LockByte : DWORD { start = 0, write = 1 };

OVERLAPPED place_of(LockByte byte) {
    OVERLAPPED place{};
    place.Offset = 0xFFFF'FFF0U + static_cast<DWORD>(byte);
    place.OffsetHigh = 0x7FFF'FFFFU;
    return place;
}

bool lock_byte(int fd, LockByte byte) {
    OVERLAPPED place = place_of(byte);
    return LockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), LOCKFILE_EXCLUSIVE_LOCK, 0, 1,
                      0, &place) != 0;
}

void unlock_byte(int fd, LockByte byte) {
    OVERLAPPED place = place_of(byte);
    UnlockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), 0, 1, 0, &place);
}

}  // namespace

bool lock(int fd) {
    return lock_byte(fd, LockByte::start);
}

void unlock(int fd) {
    unlock_byte(fd, LockByte::start);
}

std::int64_t size_of(int fd) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Under the write's lock: an append-only handle's write lands at the end on Windows, but wine
// does not always keep two of them apart.
std::int64_t write_some(int fd, const char* data, std::size_t size) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
    const bool locked = lock_byte(fd, LockByte::write);
    const int written = ::_write(fd, data, count);
    if (locked) unlock_byte(fd, LockByte::write);
    return written;
}

void close(int fd) {
    ::_close(fd);
}

}  // namespace nb::times::file_calls
