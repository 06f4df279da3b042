// The simulation page's slider arithmetic and label choices.

#include <gtest/gtest.h>

#include "tuning/SimulationStep.h"
#include "ui/pages/SimPageRules.h"

namespace {

using namespace varnex::pages;

struct ScaleCase {
    const char* name;
    SimSlider slider;
    int digits;
    int idTimeUnit;
    int minPosition, maxPosition, pageStep;
    double maxValue;
    int decimals;
};

// Guards against a slider whose ends or page step differ from the ranges the
// digits promise (P 10 d + 9.9; I, D 100 d + 99 or 10 d + 9.9; alpha 0..1).
TEST(SimSliderScale, EndsPageStepAndMaximumFollowTheDigits) {
    const ScaleCase cases[] = {
        {"P widest", SimSlider::kP, 99, 0, 1, 9999, 499, 999.9, 1},
        {"P digits 0", SimSlider::kP, 0, 0, 1, 99, 4, 9.9, 1},
        {"P digits 9", SimSlider::kP, 9, 1, 1, 999, 49, 99.9, 1},
        {"I seconds", SimSlider::kI, 2, 0, 0, 299, 14, 299.0, 0},
        {"I tenths", SimSlider::kI, 2, 1, 0, 299, 14, 29.9, 1},
        {"D seconds widest", SimSlider::kD, 99, 0, 0, 9999, 499, 9999.0, 0},
        {"D tenths widest", SimSlider::kD, 99, 1, 0, 9999, 499, 999.9, 1},
        {"digits above 99 are 99", SimSlider::kI, 250, 0, 0, 9999, 499, 9999.0, 0},
        {"negative digits are 0", SimSlider::kD, -3, 0, 0, 99, 4, 99.0, 0},
        {"alpha ignores digits", SimSlider::kAlpha, 7, 1, 0, 100, 5, 1.0, 2},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SliderScale s = ScaleOf(c.slider, c.digits, c.idTimeUnit);
        EXPECT_EQ(s.minPosition, c.minPosition);
        EXPECT_EQ(s.maxPosition, c.maxPosition);
        EXPECT_EQ(s.pageStep, c.pageStep);
        EXPECT_DOUBLE_EQ(MaxValueOf(s), c.maxValue);
        EXPECT_EQ(s.decimals, c.decimals);
    }
}

// Guards against positions read in the wrong unit (tenths of P, seconds or
// tenths of I/D, hundredths of alpha) and against a value that maps outside
// the slider.
TEST(SimSliderScale, PositionsAndValuesConvertBothWays) {
    struct Case {
        SimSlider slider;
        int idTimeUnit;
        int position;
        double value;
    };
    const Case cases[] = {
        {SimSlider::kP, 0, 123, 12.3}, {SimSlider::kP, 1, 1, 0.1},   {SimSlider::kI, 0, 240, 240.0},
        {SimSlider::kI, 1, 240, 24.0}, {SimSlider::kD, 1, 7, 0.7},   {SimSlider::kAlpha, 0, 65, 0.65},
        {SimSlider::kAlpha, 0, 100, 1.0},
    };
    for (const Case& c : cases) {
        const SliderScale s = ScaleOf(c.slider, 99, c.idTimeUnit);
        EXPECT_DOUBLE_EQ(ValueAtPosition(s, c.position), c.value) << c.position;
        EXPECT_EQ(PositionOfValue(s, c.value), c.position) << c.value;
    }
    const SliderScale p = ScaleOf(SimSlider::kP, 0, 0);
    EXPECT_EQ(PositionOfValue(p, 50.0), 99);    // above the end: at the end
    EXPECT_EQ(PositionOfValue(p, 0.0), 1);      // below P's first position
    EXPECT_EQ(PositionOfValue(p, 0.04), 1);
    EXPECT_EQ(PositionOfValue(ScaleOf(SimSlider::kI, 0, 0), 12.6), 13);   // nearest position
}

// Guards against a slider whose end differs from the range the simulation
// step checks the current column's values against (a value the slider
// cannot reach, or one it offers that the step refuses).
TEST(SimSliderScale, EndsEqualTheStepsMaxima) {
    using varnex::tuning::Slider;
    for (int unit : {0, 1}) {
        for (int digits = 0; digits <= kMaxRangeDigits; ++digits) {
            EXPECT_DOUBLE_EQ(MaxValueOf(ScaleOf(SimSlider::kP, digits, unit)),
                             varnex::tuning::SliderMaximum(Slider::kP, digits, unit));
            EXPECT_DOUBLE_EQ(MaxValueOf(ScaleOf(SimSlider::kI, digits, unit)),
                             varnex::tuning::SliderMaximum(Slider::kI, digits, unit));
            EXPECT_DOUBLE_EQ(MaxValueOf(ScaleOf(SimSlider::kD, digits, unit)),
                             varnex::tuning::SliderMaximum(Slider::kD, digits, unit));
        }
    }
}

// Guards against end labels or unit labels taken from the wrong string.
TEST(SimPageLabels, FollowTheIdUnitTemperatureUnitAndEnergy) {
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kP, true).left, 25020);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kP, true).right, 25021);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kI, false).left, 25022);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kI, false).right, 25024);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kI, true).left, 25023);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kI, true).right, 25025);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kD, false).left, 25026);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kD, true).right, 25029);
    EXPECT_EQ(EndLabelIdsOf(SimSlider::kAlpha, false).right, 25031);
    const SimPageLabelIds c = LabelIdsFor(0, false);
    EXPECT_EQ(c.mvTotal, 25006);
    EXPECT_EQ(c.overshoot, 25008);
    EXPECT_EQ(c.startSp, 25010);
    EXPECT_EQ(c.sp, 25012);
    const SimPageLabelIds f = LabelIdsFor(1, true);
    EXPECT_EQ(f.mvTotal, 25007);
    EXPECT_EQ(f.overshoot, 25009);
    EXPECT_EQ(f.startSp, 25011);
    EXPECT_EQ(f.sp, 25013);
}

}  // namespace
