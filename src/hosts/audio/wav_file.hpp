// The system's side of a recording's file, one file per system (wav_file_posix.cpp,
// wav_file_win32.cpp): what a name stands for, and the file opened for writing from its start.
#pragma once

#include <cstdio>
#include <string>

namespace nb::host::wav_file {

// What `path` names when it is no place for a recording ("a FIFO", "a directory", "a device",
// "a socket"); empty for a regular file, a name not taken yet and the null device. Opens nothing.
std::string unfit_kind(const std::string& path);

// The file opened for binary writing and emptied, without waiting for a reader. nullptr with
// the reason in `error` when it cannot be opened, or with `kind` set when what was opened turns
// out to be no place for a recording after all (the name changed since it was looked at).
std::FILE* open_emptied(const std::string& path, std::string& kind, std::string& error);

}  // namespace nb::host::wav_file
