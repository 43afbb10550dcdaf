// The system's calls behind the times file, one file per system (file_calls_posix.cpp,
// file_calls_win32.cpp): a descriptor opened for appending, written straight through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nb::times::file_calls {

// The file opened (or created) for appending, without waiting for a reader (a FIFO's); -1 and
// errno when it cannot be.
int open_for_appending(const std::string& path);
// Writes to it wait as usual from here on; false and errno when they cannot be made to.
bool wait_as_usual(int fd);
// The file locked against the other programs that lock it, and let go; false where the file
// system has no locks.
bool lock(int fd);
void unlock(int fd);
// Its size in bytes, or -1 and errno.
std::int64_t size_of(int fd);
// Writes up to `size` bytes; how many, or -1 and errno (EINTR: try again).
std::int64_t write_some(int fd, const char* data, std::size_t size);
void close(int fd);

}  // namespace nb::times::file_calls
