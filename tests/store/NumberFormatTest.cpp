#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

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
