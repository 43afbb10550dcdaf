// The date and time texts of the farewell: "DATE: Tue 14-April-1998 09:05:03".
#pragma once

#include "devices/text.hpp"

namespace nb {

Text date_text();        // "Tue 14-April-1998"
Text time_text();        // "09:05:03"
void write_date_time();  // "DATE: ", the date, a blank, the time; no line end

}  // namespace nb
