// The files the player names for the program to write (a recording, the times): what may take
// one, and whether two names are one file.
#pragma once

#include <string>

namespace nb::host {

// What `path` names when it is no place for an output file ("a FIFO", "a directory", "a device",
// "a socket"); empty for a regular file, a name not taken yet and /dev/null (which takes
// everything). A FIFO would hold the start until a reader came, and a recording's header is
// written again over the file's start. Looks at the path only; opens nothing.
std::string unfit_output_kind(const std::string& path);
// The same for what `fd` has open: what a name stands for may change between a look and the
// open.
std::string unfit_output_kind_of(int fd);

// Whether `a` and `b` name one file, by any spelling (a link, "./", "dir/.."), whether it is
// there yet or not. /dev/null is no file of its own: any number of outputs may go there.
bool same_output_file(const std::string& a, const std::string& b);

}  // namespace nb::host
