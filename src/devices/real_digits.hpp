// The digits of a real number's magnitude in fixed point, rounded to a number of decimals with
// a half going away from zero: the text real_text and write_real show. Two ways to the same
// digits: integer arithmetic for the common values (a time of day, a few decimals), the exact
// decimal expansion for the rest.
#pragma once

#include <optional>
#include <string>

namespace nb {

// |x| with `decimals` (0 or more) decimals: at least one digit before the point, no point when
// `decimals` is 0, no sign. x is finite.
std::string rounded_digits(double x, int decimals);

// The same from the exact decimal expansion of |x| (to 80 decimals: every double from 2^-28
// up has no more), rounded by hand.
std::string rounded_digits_by_expansion(double x, int decimals);

// The same in integer arithmetic: |x| = m * 2^e exactly, so |x| * 10^decimals rounded is
// (m * 10^decimals) / 2^-e, one more when the remainder is at least half of 2^-e. Nothing for
// values it cannot take exactly (more than 18 decimals, |x| of 2^64 or more, or below 2^-28
// where the expansion takes more than 80 decimals).
std::optional<std::string> rounded_digits_by_integers(double x, int decimals);

}  // namespace nb
