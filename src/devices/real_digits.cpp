#include "devices/real_digits.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace nb {

namespace {

__extension__ typedef unsigned __int128 Wide;  // GCC's 128-bit integer

constexpr int MOST_FAST_DECIMALS = 18;  // 10^18 < 2^60: m * 10^decimals < 2^113
constexpr int EXPANSION_DECIMALS = 80;  // what the exact expansion is taken to

// The digits with the point put `decimals` from the end, at least one digit before it.
std::string with_point(std::string digits, int decimals) {
    const auto after = static_cast<std::size_t>(decimals);
    if (digits.size() <= after) digits.insert(0, after + 1 - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - after, 1, '.');
    return digits;
}

}  // namespace

std::string rounded_digits(double x, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::optional<std::string> fast = rounded_digits_by_integers(x, decimals)) return *fast;
    return rounded_digits_by_expansion(x, decimals);
}

std::string rounded_digits_by_expansion(double x, int decimals) {
    // The expansion has 80 decimals, or as many as asked for beyond that (then the last one is
    // as the C library rounds it).
    const int precision = decimals > EXPANSION_DECIMALS ? decimals : EXPANSION_DECIMALS;
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, std::fabs(x));
    std::string whole(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(whole.data(), whole.size(), "%.*f", precision, std::fabs(x));
    whole.pop_back();
    const std::size_t point = whole.find('.');
    std::string kept = whole.substr(0, point + 1 + static_cast<std::size_t>(decimals));
    const std::string rest = whole.substr(point + 1 + static_cast<std::size_t>(decimals));
    if (!rest.empty() && rest[0] >= '5') {
        // Carry one into the last kept digit.
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '.') continue;
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    if (decimals == 0) kept.pop_back();  // the point
    return kept;
}

std::optional<std::string> rounded_digits_by_integers(double x, int decimals) {
    if (decimals < 0 || decimals > MOST_FAST_DECIMALS || !std::isfinite(x)) return std::nullopt;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t mantissa = 0;
    int exponent = 0;
    if (biased != 0) {
        mantissa = fraction | std::uint64_t{1} << 52;
        exponent = biased - 1075;  // |x| = mantissa * 2^exponent
    } else if (fraction != 0) {
        return std::nullopt;  // subnormal: far below 2^-27
    }
    if (mantissa != 0 && (exponent < -EXPANSION_DECIMALS || exponent > 10)) return std::nullopt;
    Wide scaled = mantissa;
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    Wide rounded = 0;
    if (exponent >= 0) {
        rounded = scaled << exponent;  // below 2^(53 + 60 + 10)
    } else {
        const int shift = -exponent;
        rounded = scaled >> shift;
        const Wide remainder = scaled & ((Wide{1} << shift) - 1);
        if (remainder >= Wide{1} << (shift - 1)) ++rounded;  // a half goes away from zero
    }
    char digits[40];  // 2^123 has 38 digits
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + static_cast<int>(rounded % 10));
        rounded /= 10;
    } while (rounded != 0);
    return with_point(std::string(first, digits + sizeof digits), decimals);
}

}  // namespace nb
