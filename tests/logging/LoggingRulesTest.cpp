// The arithmetic of the experiment with the figures of its description.

#include <gtest/gtest.h>

#include "logging/LoggingRules.h"
#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::logging;

namespace {

struct AdjustCase {
    double integral;
    int seconds;
};

// Guards against a wrong rounding of the settling time or a missing 10 .. 2000 s limit.
TEST(LoggingRules, AdjustPeriodIsTwoThirdsOfIRoundedAndLimited) {
    const AdjustCase cases[] = {
        {233.0, 155},    // 155.33 + 0.5 -> 155
        {5.0, 10},       // 3.8 -> raised to 10
        {9999.0, 2000},  // 6666 -> limited to 2000
        {0.0, 10},       // I off
        {15.0, 10},      // exactly 10.5 -> 10
        {17.25, 12},     // 11.5 + 0.5 = 12 exactly -> 12 (half rounds up)
        {3001.0, 2000},  // 2001.2 -> 2000
        {1e300, 2000},   // no overflow of the int
    };
    for (const AdjustCase& c : cases) EXPECT_EQ(AdjustPeriodSeconds(c.integral), c.seconds) << c.integral;
}

struct BandCase {
    double spStart, spRising, low, high;
};

// Guards against a band around the wrong set point or of the wrong width.
TEST(LoggingRules, SettlingBandIsTwoPercentOfTheStepPlusOne) {
    const BandCase cases[] = {
        {100.0, 150.0, 98.0, 102.0},
        {150.0, 100.0, 148.0, 152.0},   // falling step: around SP_Start as well
        {100.0, 100.0, 99.0, 101.0},
        {-50.0, 50.0, -53.0, -47.0},
    };
    for (const BandCase& c : cases) {
        const SettlingBand band = MakeSettlingBand(c.spStart, c.spRising);
        EXPECT_DOUBLE_EQ(band.low, c.low);
        EXPECT_DOUBLE_EQ(band.high, c.high);
        EXPECT_TRUE(band.Contains(c.low));
        EXPECT_TRUE(band.Contains(c.high));
        EXPECT_FALSE(band.Contains(c.high + 0.01));
    }
}

// Guards against a wrong 63 % point or a reached test in the wrong direction.
TEST(LoggingRules, ReferThermoIs63PercentOfTheRemainingStep) {
    EXPECT_NEAR(ReferThermoValue(100.5, 150.0), 131.685, 1e-12);
    EXPECT_NEAR(ReferThermoValue(150.0, 100.0), 118.5, 1e-12);
    // Rising: strictly above; falling: strictly below.
    EXPECT_FALSE(ReferThermoReached(131.685, 131.685, 100.0, 150.0));
    EXPECT_TRUE(ReferThermoReached(131.7, 131.685, 100.0, 150.0));
    EXPECT_FALSE(ReferThermoReached(118.5, 118.5, 150.0, 100.0));
    EXPECT_TRUE(ReferThermoReached(118.4, 118.5, 150.0, 100.0));
    EXPECT_FALSE(ReferThermoReached(140.0, 118.5, 150.0, 100.0));
}

// Guards against the PID read at settling being stored unscaled or scaled by the wrong time unit.
TEST(LoggingRules, PidIsScaledByTenthsAndTimeUnit) {
    const PidInEffect seconds = ScaleLoggingPid(80.0f, 233.0f, 40.0f, 0);
    EXPECT_DOUBLE_EQ(seconds.p, 8.0);
    EXPECT_DOUBLE_EQ(seconds.i, 233.0);
    EXPECT_DOUBLE_EQ(seconds.d, 40.0);
    const PidInEffect tenths = ScaleLoggingPid(80.0f, 2330.0f, 400.0f, 1);
    EXPECT_DOUBLE_EQ(tenths.i, 233.0);
    EXPECT_DOUBLE_EQ(tenths.d, 40.0);
}

// Guards against rounding hundredths of a second up (09:05:03.047 must not become .05).
TEST(LoggingRules, LogTimeTruncatesToHundredths) {
    CManualClock clock(test::LocalMs(2024, 5, 1, 9, 5, 3, 47));
    const LocalTime t = clock.LocalNow();
    EXPECT_EQ(FormatLogDate(t), "2024/05/01");
    EXPECT_EQ(FormatLogTime(t), "09:05:03.04");
    clock.Advance(952);   // 03.999
    EXPECT_EQ(FormatLogTime(clock.LocalNow()), "09:05:03.99");
}

}  // namespace
