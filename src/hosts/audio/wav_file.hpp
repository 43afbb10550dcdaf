// The system's side of a recording's file, one file per system (wav_file_posix.cpp,
// wav_file_win32.cpp): the file opened for writing from its start, and its header written over
// again from a handler where the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace nb::host::wav_file {

// The file opened for binary writing and emptied, without waiting for a reader. nullptr with
// the reason in `error` when it cannot be opened, or with `kind` set when what was opened is no
// place for a recording after all (see session/output_files.hpp: the name may have changed
// since it was looked at).
std::FILE* open_emptied(const std::string& path, std::string& kind, std::string& error);
// The descriptor of the stream.
int descriptor_of(std::FILE* file);
// The file's size in bytes; 0, or the error. Async-signal-safe.
int size_of(int fd, std::uint64_t& size);
// Writes `size` bytes over the file's start, wherever its place; 0, or the error (EIO for a
// write cut short). Async-signal-safe.
int write_at_start(int fd, const void* data, std::size_t size);

}  // namespace nb::host::wav_file
