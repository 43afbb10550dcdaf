// The system's calls behind the times file, one file per system (file_calls_posix.cpp,
// file_calls_win32.cpp): a descriptor opened for appending, written straight through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nb::times::file_calls {

// The file opened (or created) for appending; -1 and errno when it cannot be.
int open_for_appending(const std::string& path);
// Its size in bytes, or -1 and errno.
std::int64_t size_of(int fd);
// Writes up to `size` bytes; how many, or -1 and errno (EINTR: try again).
std::int64_t write_some(int fd, const char* data, std::size_t size);
void close(int fd);

}  // namespace nb::times::file_calls
