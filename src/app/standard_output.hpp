// Standard output written whole, one file per system (standard_output_posix.cpp,
// standard_output_win32.cpp).
#pragma once

#include <string_view>

namespace nb::app {

enum class Written { whole, given_up, failed };

// Waits for standard output to take `text` for as long as the reader takes, until a stop comes;
// from then on for at most a quarter of a second without progress (Linux; on Windows the write
// waits as long as the reader takes). `failed` leaves the error in errno.
Written write_whole(std::string_view text);

}  // namespace nb::app
