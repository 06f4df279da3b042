/*
 * Checks the lookup table keyed by sensor input type: which types show decimals, which set points
 * each allows per unit, and which text id names it. Codes outside 0 to 24 are included because
 * callers must get a refusal for them, not a neighbour's entry.
 */
#include <gtest/gtest.h>

#include "store/ValueTable.h"

namespace {

using namespace varnex;

TEST(ValueTable, DecimalTypes) {
    for (int code = -1; code <= 30; ++code) {
        const bool expected = code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 8 ||
                              code == 10 || code == 14;
        EXPECT_EQ(IsDecimalType(code), expected) << code;
        // Only these codes have a range entry, and its decimal flag must agree with IsDecimalType.
        if (code >= 0 && code <= 24) {
            ASSERT_TRUE(GetSetPointRange(code).has_value());
            EXPECT_EQ(GetSetPointRange(code)->decimal == 1, expected) << code;
        }
    }
}

TEST(ValueTable, SetPointRangeByUnitAndDecimals) {
    struct Case { int type, unit; double value; bool inside; };
    const Case cases[] = {
        {5, 0, 1300.0, true},   {5, 0, 1300.5, false}, {5, 0, -200.0, true}, {5, 1, 2300.0, true},
        {5, 1, -301.0, false},  {1, 0, 500.0, true},   {1, 0, 500.1, false}, {1, 0, -199.9, true},
        {1, 1, 900.0, true},    {6, 1, -0.1, false},   {18, 0, 99.0, false}, {24, 1, 500.0, true},
        {25, 0, 0.0, false},    {-1, 0, 0.0, false},
    };
    // Limits are inclusive: type 5 in unit 0 takes 1300.0 but not 1300.5.
    for (const Case& c : cases)
        EXPECT_EQ(IsSetPointInRange(c.type, c.unit, c.value), c.inside) << c.type << "/" << c.unit << "/" << c.value;

    auto limits = GetSetPointLimits(1, 0);
    ASSERT_TRUE(limits.has_value());
    EXPECT_DOUBLE_EQ(limits->low, -199.9);
    EXPECT_DOUBLE_EQ(limits->high, 500.0);
    EXPECT_FALSE(GetSetPointLimits(25, 0).has_value());
    EXPECT_EQ(InputTypeTextId(0), 12000);
    EXPECT_EQ(InputTypeTextId(24), 12024);
    EXPECT_EQ(InputTypeTextId(25), 0);
}

}  // namespace
