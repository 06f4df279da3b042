/*
 * Table-driven tests for the text rules of numeric edit fields: which strings count as numbers,
 * how values are rounded or cut at a decimal place, and how a typed text is accepted or refused.
 * The validators take the last accepted text by reference. They overwrite it on acceptance, and on
 * refusal they leave it alone and return it as the text to show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/shell/NumberText.h"

namespace {

using namespace varnex;

TEST(IsNumberText, AcceptsOnlyDigitsOnePointLeadingMinus) {
    struct Case { const char* text; bool number; };
    // A digit is not required: a lone minus, point or both pass here, and ValidateNumberText below
    // turns "-" into 0.0.
    const Case cases[] = {
        {"5", true},   {"-5.25", true}, {".5", true},  {"-", true},    {".", true},  {"-.", true},
        {"", false},   {"+5", false},   {"5 ", false}, {" 5", false},  {"1e3", false}, {"5,0", false},
        {"1.2.3", false}, {"5-", false}, {"--5", false}, {"0x10", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

// The second argument is a power of ten: 2 works on hundreds (1234 gives 1200), -1 on tenths.
// Halves round away from zero, so -2.5 gives -3.
TEST(RoundingHelpers, StepwiseScaling) {
    struct Case { const char* op; double value; int p; double expected; };
    const Case cases[] = {
        {"round", -2.5, 0, -3.0},   {"round", 2.5, 0, 3.0},     {"round", 1234.0, 2, 1200.0},
        {"round", 1250.0, 2, 1300.0}, {"trunc", -2.57, -1, -2.5}, {"trunc", 2.57, -1, 2.5},
        {"trunc", 2.99, -1, 2.9},   {"ceil", 12.01, -1, 12.1},  {"ceil", -12.01, -1, -12.0},
        {"floor", -12.01, -1, -12.1}, {"floor", 12.09, -1, 12.0}, {"ceil", 101.0, 1, 110.0},
    };
    for (const Case& c : cases) {
        // No row expects 0, so a misspelled op, which matches no branch, fails the check.
        double got = 0;
        const std::string op = c.op;
        if (op == "round") got = RoundAtDigit(c.value, c.p);
        if (op == "trunc") got = TruncateAtDigit(c.value, c.p);
        if (op == "ceil") got = CeilAtDigit(c.value, c.p);
        if (op == "floor") got = FloorAtDigit(c.value, c.p);
        EXPECT_NEAR(got, c.expected, 1e-12) << c.op << "(" << c.value << ", " << c.p << ")";
    }
}

// Shown values are cut, not rounded; SetNumberText rounds as printf does.
TEST(FormatEditNumber, CutsTowardZeroAndDropsNegativeZero) {
    EXPECT_EQ(FormatEditNumber(1, 2.99), "2.9");
    // The argument order differs: value first here, decimals first in FormatEditNumber.
    EXPECT_EQ(FormatNumberText(2.99, 1), "3.0");
    EXPECT_EQ(FormatEditNumber(1, -0.04), "0.0");
    EXPECT_EQ(FormatEditNumber(0, -0.9), "0");
    EXPECT_EQ(FormatEditNumber(2, -1.239), "-1.23");
    EXPECT_EQ(FormatEditNumber(0, 1234.9), "1234");
}

TEST(ValidateNumberText, FieldRules) {
    // accepted means a new value was taken, not merely that the text is valid: "5" over "5.0" is
    // false. The limits are inclusive, as 10 with max 10 shows.
    struct Case {
        const char* last; const char* typed; double min, max;
        bool accepted; const char* shown; const char* lastAfter;
    };
    const Case cases[] = {
        {"2.5", "2.99", 0, 10, true, "2.9", "2.9"},
        {"2.5", "-0.04", -1, 10, true, "0.0", "0.0"},
        {"2.5", "-", -1, 10, true, "0.0", "0.0"},
        {"2.5", "+5", 0, 10, false, "2.5", "2.5"},
        {"2.5", "5 ", 0, 10, false, "2.5", "2.5"},
        {"2.5", "1e3", 0, 10000, false, "2.5", "2.5"},
        {"2.5", "5,0", 0, 10, false, "2.5", "2.5"},
        {"2.5", "", 0, 10, false, "2.5", "2.5"},
        {"2.5", "11", 0, 10, false, "2.5", "2.5"},
        {"2.5", "2.5", 0, 10, false, "2.5", "2.5"},        // unchanged: not reformatted
        {"5.0", "5", 0, 10, false, "5.0", "5.0"},          // only its form changed
        {"2.5", "10", 0, 10, true, "10.0", "10.0"},
    };
    for (const Case& c : cases) {
        std::string last = c.last;
        FieldCheck r = ValidateNumberText(c.typed, last, 1, c.min, c.max);
        EXPECT_EQ(r.accepted, c.accepted) << c.typed;
        EXPECT_EQ(r.shown, c.shown) << c.typed;
        EXPECT_EQ(last, c.lastAfter) << c.typed;
    }
}

// A from-to pair keeps lower strictly below upper.
TEST(ValidateNumberText, LowerUpperPair) {
    std::string lowLast = "10", highLast = "20";
    // Equal to the upper value 20, so refused. The last argument is the outer limit: a minimum for
    // the lower field, a maximum for the upper.
    FieldCheck r = ValidateLowerText("20", lowLast, highLast, 0, 0);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.shown, "10");
    r = ValidateUpperText("10", highLast, lowLast, 0, 100);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.shown, "20");
    // Cut to 19, which stays below 20; lowLast now holds 19, and the final refusal falls back to
    // it.
    r = ValidateLowerText("19.7", lowLast, highLast, 0, 0);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.shown, "19");
    EXPECT_EQ(lowLast, "19");
    r = ValidateUpperText("101", highLast, lowLast, 0, 100);
    EXPECT_FALSE(r.accepted);
    r = ValidateLowerText("-1", lowLast, highLast, 0, 0);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.shown, "19");
}

}  // namespace
