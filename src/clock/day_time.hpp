// The time of day as seconds since midnight, and the elapsed-time text of the farewell.
#pragma once

namespace nb {

// Seconds since midnight by the system clock, in steps of one hundredth: 0 up to 86400.
using DayTime = double;

DayTime seconds_of_day();
double whole_quotient(double a, double b);   // Int(a / b), b = 0 taken as 1
double whole_remainder(double a, double b);  // Int(a - whole_quotient(a, b) * b)
void write_elapsed(DayTime start);           // "ELAPSED: hh:mm:ss.cc", no line end

}  // namespace nb
