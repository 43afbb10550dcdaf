// Real numbers in fixed point: awkward values through real_text, and the integer arithmetic
// that formats the common ones against the exact decimal expansion it stands in for.
#include "devices/real_digits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "devices/console.hpp"

namespace nb {
namespace {

TEST(RealText, AwkwardValues) {
    struct Case {
        double x;
        int width;
        int decimals;
        std::string text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {
             // Exact halves go away from zero, on both sides of it.
             Case{0.5, 0, 0, "1"},
             Case{-0.5, 0, 0, "-1"},
             Case{2.5, 0, 0, "3"},
             Case{0.25, 0, 1, "0.3"},
             Case{0.375, 0, 2, "0.38"},
             Case{-0.625, 0, 2, "-0.63"},
             Case{9.875, 0, 2, "9.88"},
             Case{0.0625, 0, 3, "0.063"},
             // A carry through every digit into a new one.
             Case{9.5, 0, 0, "10"},
             Case{99.5, 0, 0, "100"},
             Case{0.999, 0, 2, "1.00"},
             Case{9.996, 0, 2, "10.00"},
             Case{-9.996, 0, 2, "-10.00"},
             // Near halves: the double lies just below (or above) the decimal written.
             Case{2.675, 0, 2, "2.67"},
             Case{1.005, 0, 2, "1.00"},
             Case{0.995, 0, 2, "0.99"},
             Case{9.995, 0, 2, "9.99"},
             Case{1.015, 0, 2, "1.01"},
             Case{1.025, 0, 2, "1.02"},
             Case{0.045, 0, 2, "0.04"},
             Case{0.055, 0, 2, "0.06"},  // 0.05500000000000000027...
             // Zero, and negatives that round to it, have no sign.
             Case{0.0, 0, 2, "0.00"},
             Case{-0.0, 0, 2, "0.00"},
             Case{-0.004, 0, 2, "0.00"},
             Case{-0.0049, 0, 0, "0"},
             Case{-0.005, 0, 2, "-0.01"},  // -0.005000000000000000104...
             // Widths pad on the left and never cut.
             Case{3.3, 8, 2, "    3.30"},
             Case{-3.3, 6, 2, " -3.30"},
             Case{123.456, 2, 1, "123.5"},
             Case{7, -4, 0, "7"},
             // Decimals below 0 count as 0; many decimals show the double's own digits.
             Case{2.5, 0, -3, "3"},
             Case{0.1, 0, 20, "0.10000000000000000555"},
             Case{0.1, 0, 30, "0.100000000000000005551115123126"},
             Case{123456.789, 0, 18, "123456.789000000004307367"},
             // Huge values, at and around the integers' limit of 2^64.
             Case{18446744073709549568.0, 0, 0, "18446744073709549568"},
             Case{18446744073709551616.0, 0, 1, "18446744073709551616.0"},
             Case{1e20, 0, 2, "100000000000000000000.00"},
             Case{-1e20, 0, 0, "-100000000000000000000"},
             // Tiny values, around 2^-28 where the exact expansion outgrows 80 decimals.
             Case{std::ldexp(1.0, -28), 0, 18, "0.000000003725290298"},
             Case{std::ldexp(1.0, -29), 0, 18, "0.000000001862645149"},
             Case{std::ldexp(1.0, -30), 0, 18, "0.000000000931322575"},
             Case{1e-9, 0, 10, "0.0000000010"},
             Case{1e-300, 0, 2, "0.00"},
             Case{-5e-324, 0, 2, "0.00"},
             Case{std::numeric_limits<double>::denorm_min(), 0, 0, "0"},
             // Not numbers.
             Case{std::nan(""), 5, 2, "NaN"},
             Case{inf, 0, 2, "Inf"},
             Case{-inf, 0, 2, "-Inf"},
         }) {
        EXPECT_EQ(real_text(c.x, c.width, c.decimals), c.text)
            << c.x << " width " << c.width << " decimals " << c.decimals;
    }
}

TEST(RealText, HugeValuesShowEveryDigit) {
    EXPECT_EQ(real_text(1e300, 0, 0),
              "1000000000000000052504760255204420248704468581108159154915854115511802457988908"
              "1957863713750804478640437044438328838781769425232353604305756447921847867069828"
              "4838720092657580373783023379478809005936895323497079994508111903896764088007465"
              "2742780142494579258788820056842838115669472196386865459400540160");
}

TEST(RealText, DecimalsBeyondTheExpansionAreGiven) {
    EXPECT_EQ(real_text(0.5, 0, 100), "0.5" + std::string(99, '0'));
    EXPECT_EQ(real_text(1e-100, 0, 120), "0." + std::string(99, '0') + "100000000000000001999");
}

// Both ways must give the same digits wherever the integers take a value.
void expect_same_digits(double x, int decimals, int& compared) {
    const std::optional<std::string> fast = rounded_digits_by_integers(x, decimals);
    if (!fast) return;
    ++compared;
    const std::string exact = rounded_digits_by_expansion(x, decimals);
    ASSERT_EQ(*fast, exact) << std::hexfloat << x << std::defaultfloat << " (" << x << ") to "
                            << decimals << " decimals";
}

// A clock reading as seconds of the day, composed as the clock composes it.
double day_time(int hundredths_of_day) {
    const int h = hundredths_of_day / 360000;
    const int m = hundredths_of_day / 6000 % 60;
    const int s = hundredths_of_day / 100 % 60;
    const int hs = hundredths_of_day % 100;
    return ((h * 3600.0 + m * 60.0) + s) + hs / 100.0;
}

TEST(RealDigits, IntegersAgreeWithTheExpansionOnTurnTimes) {
    // Every hundredth of the first ten minutes from a turn start at midnight and from one late
    // in the day, then every 97th over the whole day, to two decimals (the time box) and to none
    // (the elapsed time's digits).
    constexpr int DAY = 8640000;
    int compared = 0;
    int tried = 0;
    for (const int start : {0, 7654321}) {
        for (int i = 0; i < 60000 && start + i < DAY; ++i) {
            const double elapsed = day_time(start + i) - day_time(start);
            expect_same_digits(elapsed, 2, compared);
            ++tried;
        }
    }
    for (int i = 0; i < DAY; i += 97) {
        expect_same_digits(day_time(i), 2, compared);
        expect_same_digits(day_time(i), 0, compared);
        expect_same_digits(day_time(DAY - 1) - day_time(i), 2, compared);
        tried += 3;
    }
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> reading(0, DAY - 1);
    for (int i = 0; i < 100000; ++i) {
        double elapsed = day_time(reading(rng)) - day_time(reading(rng));
        if (elapsed < 0) elapsed += 86400;
        expect_same_digits(elapsed, 2, compared);
        ++tried;
    }
    // The integers take every one of them: the fast way is the one taken in play.
    EXPECT_EQ(compared, tried);
}

TEST(RealDigits, IntegersAgreeWithTheExpansionOnRandomDoubles) {
    std::mt19937_64 rng(77);
    // Any bit pattern, to any number of decimals: most fall outside what the integers take.
    int compared = 0;
    std::uniform_int_distribution<int> any_decimals(0, 24);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = rng();
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) expect_same_digits(x, any_decimals(rng), compared);
    }
    EXPECT_GT(compared, 0);
    // Values of a usual size, and values a hair either side of a half at the last decimal
    // kept: the integers take every one.
    compared = 0;
    int tried = 0;
    std::uniform_int_distribution<int> decimals(0, 18);
    std::uniform_real_distribution<double> usual(-1e6, 1e6);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 100000; ++i) {
        expect_same_digits(usual(rng), decimals(rng), compared);
        expect_same_digits(unit(rng), decimals(rng), compared);
        tried += 2;
    }
    std::uniform_int_distribution<int> few(0, 6);
    std::uniform_int_distribution<std::int64_t> kept(0, 100000000);
    for (int i = 0; i < 50000; ++i) {
        const int d = few(rng);
        const double half = (static_cast<double>(kept(rng)) + 0.5) / std::pow(10.0, d);
        for (const double x : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
            expect_same_digits(x, d, compared);
            expect_same_digits(-x, d, compared);
            tried += 2;
        }
    }
    EXPECT_EQ(compared, tried);
}

}  // namespace
}  // namespace nb
