#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "store/NumberFormat.h"

namespace {

TEST(NumberFormat, ParseDoubleLikeCLocaleStrtod) {
    struct Case { const char* text; double value; size_t used; };
    const Case cases[] = {
        {"12.5", 12.5, 4},   {"  -3.25", -3.25, 7}, {"12abc", 12.0, 2}, {"abc", 0.0, 0},
        {"", 0.0, 0},        {"+7", 7.0, 2},        {"1e3", 1000.0, 3}, {".5", 0.5, 2},
        {"-", 0.0, 0},       {"5,5", 5.0, 1},       {"--5", 0.0, 0},    {"1e999", HUGE_VAL, 5},
    };
    for (const Case& c : cases) {
        size_t used = 99;
        EXPECT_EQ(ParseDouble(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
}

TEST(NumberFormat, ParseIntegers) {
    EXPECT_EQ(ParseInt(" 42x"), 42);
    EXPECT_EQ(ParseInt("-17"), -17);
    EXPECT_EQ(ParseInt("x"), 0);
    EXPECT_EQ(ParseInt("99999999999"), 2147483647);
    EXPECT_EQ(ParseLongLong("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(ParseLongLong("99999999999999999999"), INT64_MAX);
}

TEST(NumberFormat, FormatFixedMatchesPrintf) {
    const double values[] = {0.0, -0.0, 12.5, 2.675, 1.005, -1234.5678, 1e-7, 123456789.123456789, 0.125};
    for (double v : values) {
        for (int d : {0, 1, 2, 6, 15}) {
            char expected[128];
            std::snprintf(expected, sizeof expected, "%.*f", d, v);
            EXPECT_EQ(FormatFixed(v, d), expected) << v << " " << d;
        }
    }
}

// Guards against the fast path for plain decimals reading a value or a
// length that differs from strtod by a single bit: many digits, long
// fractions, leading zeros, signs, trailing text, exponents, lone points.
TEST(NumberFormat, ParseDoubleMatchesStrtodOnRandomDecimals) {
    std::mt19937_64 rng(7);
    const char* tails[] = {"", "", "", "x", ",", " 1", ".", "e", "e5", "E-3", "e+12", "5.5"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const int sign = static_cast<int>(rng() % 4);
        if (sign == 1) text += '-';
        if (sign == 2) text += '+';
        const int whole = static_cast<int>(rng() % 21);
        for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + rng() % 10);
        if (rng() % 4 != 0) {
            text += '.';
            const int fraction = static_cast<int>(rng() % 24);
            for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + rng() % 10);
        }
        text += tails[rng() % (sizeof tails / sizeof tails[0])];
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        size_t used = 0;
        const double got = ParseDouble(text, &used);
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text;
        ASSERT_EQ(used, static_cast<size_t>(end - text.c_str())) << text;
    }
}

// Guards against the integer fast path of FormatFixed rounding differently
// from printf anywhere: ties (exact halves at every place), values just
// beside them, subnormals, the ends of the fast range and random bit
// patterns of every magnitude, for every count of decimals the files use
// and beyond.
TEST(NumberFormat, FormatFixedMatchesPrintfAcrossMagnitudes) {
    std::vector<double> values = {0.5, 1.5, 2.5, -0.5, 0.25, 0.75, 0.125, 0.0625, 1e-300, -1e-320, 5e-324,
                                  4.9406564584124654e-324, 1.8e19, 1.8e13, 18000.0, 9.5e18, 1e15 + 0.5,
                                  std::ldexp(1.0, 63), std::ldexp(1.0, 64), std::ldexp(1.0, 70), 1e300, -1e300};
    for (int k = 1; k <= 18; ++k) {
        const double tie = std::ldexp(1.0, -k);
        for (double base : {0.0, 1.0, 12.0, 123456.0})
            for (double v : {base + tie, base + 3 * tie, base - tie})
                values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e9), -v});
    }
    std::mt19937_64 rng(20240501);
    for (int i = 0; i < 10000; ++i) {
        const std::uint64_t bits = rng();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // Magnitudes the files hold, with and without a short binary fraction.
        const double scaled = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 70);
        values.push_back(i % 2 == 0 ? scaled : -scaled);
        values.push_back(static_cast<double>(static_cast<std::int64_t>(rng() % 2000000) - 1000000) / 64.0);
    }
    char expected[512];
    for (double v : values) {
        for (int d = 0; d <= 20; ++d) {
            std::snprintf(expected, sizeof expected, "%.*f", d, v);
            ASSERT_EQ(FormatFixed(v, d), expected) << std::hexfloat << v << " decimals " << d;
        }
    }
}

// A locale with ',' as decimal separator must not change what we write or read.
TEST(NumberFormat, IndependentOfNumericLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // scripts/install-deps generates de_DE.UTF-8, so the test runs on every machine set up by it.
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr)
        << "no locale with a decimal comma: run scripts/install-deps";
    // The locale really writes a comma, or the test would show nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 12.5);
    EXPECT_STREQ(probe, "12,5");
    EXPECT_EQ(FormatFixed(12.5, 1), "12.5");
    EXPECT_EQ(ParseDouble("12.5"), 12.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
