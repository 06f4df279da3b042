// The condition and graph dialogs' field rules, bounds and labels.

#include <gtest/gtest.h>

#include "resources/StringTable.h"
#include "ui/pages/SimDialogRules.h"

namespace {

using namespace varnex::pages;

struct RangeCase {
    const char* name;
    ConditionField field;
    int sensorType;
    FieldRange expected;
};

// Guards against a field checked against another range or shown with other
// decimals than its row says, in particular the ramp rows of a decimal input
// type (5 is whole-number, 1 has one decimal).
TEST(SimConditionRules, EachFieldHasItsRangeDecimalsAndLabel) {
    const RangeCase cases[] = {
        {"MV upper", ConditionField::kMVUpperLimit, 5, {1, 0.1, 100.0, 26030}},
        {"MV lower", ConditionField::kMVLowerLimit, 5, {1, 0.0, 99.9, 26031}},
        {"rise whole", ConditionField::kSPRampUpVal, 5, {0, 0.0, 9999.0, 26032}},
        {"rise decimal", ConditionField::kSPRampUpVal, 1, {1, 0.0, 999.9, 26033}},
        {"fall whole takes -1", ConditionField::kSPRampDownVal, 5, {0, -1.0, 9999.0, 26034}},
        {"fall decimal takes -0.1", ConditionField::kSPRampDownVal, 14, {1, -0.1, 999.9, 26035}},
        {"step size", ConditionField::kStepVal, 5, {1, -100.0, 100.0, 26036}},
        {"step start", ConditionField::kStepStartTime, 5, {0, 0.0, 99999.0, 26037}},
        {"step end", ConditionField::kStepEndTime, 5, {0, 0.0, 99999.0, 26038}},
        {"stable range", ConditionField::kStableRange, 5, {1, 0.1, 100.0, 26039}},
        {"heater capacity", ConditionField::kElectricPower, 5, {0, 0.0, 100000.0, 26040}},
        {"factor", ConditionField::kHeatVolumeChg, 5, {1, 0.1, 10.0, 26041}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldRange r = ConditionRange(c.field, c.sensorType);
        EXPECT_EQ(r.decimals, c.expected.decimals);
        EXPECT_DOUBLE_EQ(r.min, c.expected.min);
        EXPECT_DOUBLE_EQ(r.max, c.expected.max);
        EXPECT_EQ(r.labelId, c.expected.labelId);
    }
}

// Guards against MV limits that may cross or touch (the lower limit must
// stay a tenth below the upper one), a bound that differs from the typed
// text by a rounding error, and step times that may cross.
TEST(SimConditionRules, PartnersBoundEachOther) {
    EXPECT_EQ(MVLowerLimitMax(50.0), 49.9);   // the same double as the text "49.9"
    EXPECT_EQ(MVLowerLimitMax(100.0), 99.9);
    EXPECT_EQ(MVLowerLimitMax(0.1), 0.0);
    EXPECT_EQ(MVLowerLimitMax(70.3), 70.2);
    EXPECT_EQ(MVUpperLimitMin(49.9), 50.0);
    EXPECT_EQ(MVUpperLimitMin(0.0), 0.1);
    EXPECT_EQ(MVUpperLimitMin(12.3), 12.4);
    EXPECT_EQ(StepStartMax(300.0), 300.0);   // start may equal end
    EXPECT_EQ(StepEndMin(300.0), 300.0);
    EXPECT_EQ(StepStartMax(200000.0), 99999.0);
    EXPECT_EQ(StepEndMin(-5.0), 0.0);
}

// Guards against a ramp label that ignores the temperature unit or the
// selected time unit, and the stable range label's unit.
TEST(SimConditionRules, LabelsFollowUnits) {
    struct Case {
        bool rise;
        int tempUnit;
        int timeUnit;
        int id;
    };
    const Case cases[] = {
        {true, 0, 0, 26009}, {true, 0, 1, 26010}, {true, 0, 2, 26011},  {false, 0, 0, 26012},
        {false, 0, 2, 26014}, {true, 1, 0, 26015}, {true, 1, 2, 26017}, {false, 1, 1, 26019},
        {false, 1, 2, 26020},
    };
    for (const Case& c : cases) EXPECT_EQ(RampLabelId(c.rise, c.tempUnit, c.timeUnit), c.id) << c.id;
    EXPECT_EQ(StableRangeLabelId(0), 26024);
    EXPECT_EQ(StableRangeLabelId(1), 26025);
    EXPECT_EQ(TimeUnitItemId(0), 26100);
    EXPECT_EQ(TimeUnitItemId(2), 26102);
    EXPECT_EQ(EasySimItemId(false), 26104);
    EXPECT_EQ(EasySimItemId(true), 26103);
}

// Guards against read-only columns that show other decimals than the
// editable one, or the combos' indexes instead of their texts.
TEST(SimConditionRules, ReadOnlyColumnTexts) {
    varnex::UseBuiltinLanguage();
    SimConditions c;
    c.MVUpperLimit = 80.0f;
    c.MVLowerLimit = 5.5f;
    c.SPRampTmUnit = 2;
    c.SPRampUpVal = 12.5f;
    c.SPRampDownVal = -1.0f;
    c.StepVal = -20.0f;
    c.StepStartTime = 600.0f;
    c.StepEndTime = 900.0f;
    c.StableRange = 2.0f;
    c.EasySim = true;
    c.ElectricPower = 1500;
    c.HeatVolumeChg = 1.5f;
    const ConditionTexts whole = ConditionTextsOf(c, 5);
    EXPECT_EQ(whole.mvUpper, "80.0");
    EXPECT_EQ(whole.mvLower, "5.5");
    EXPECT_EQ(whole.timeUnit, varnex::LoadString(26102));
    EXPECT_EQ(whole.rampUp, "12");   // printf rounding of 12.5 to even
    EXPECT_EQ(whole.rampDown, "-1");
    EXPECT_EQ(whole.stepVal, "-20.0");
    EXPECT_EQ(whole.stepStart, "600");
    EXPECT_EQ(whole.stepEnd, "900");
    EXPECT_EQ(whole.stableRange, "2.0");
    EXPECT_EQ(whole.easySim, varnex::LoadString(26103));
    EXPECT_EQ(whole.electricPower, "1500");
    EXPECT_EQ(whole.heatFactor, "1.5");
    EXPECT_EQ(whole.capacityTimesFactor, "2250.0");
    const ConditionTexts decimal = ConditionTextsOf(c, 1);
    EXPECT_EQ(decimal.rampUp, "12.5");
    EXPECT_EQ(decimal.rampDown, "-1.0");
}

// Guards against graph fields with other bounds than their rows, and a time
// span of 0 (the run's length) getting through.
TEST(SimGraphRules, AxisRangesAndTimeMaximum) {
    const FieldRange pv = GraphRange(GraphAxis::kPV);
    EXPECT_EQ(pv.decimals, 0);
    EXPECT_EQ(pv.min, -999.0);
    EXPECT_EQ(pv.max, 9999.0);
    EXPECT_EQ(pv.labelId, 21007);
    const FieldRange mv = GraphRange(GraphAxis::kMV);
    EXPECT_EQ(mv.decimals, 1);
    EXPECT_EQ(mv.min, 0.0);
    EXPECT_EQ(mv.max, 100.0);
    EXPECT_EQ(mv.labelId, 21008);
    const FieldRange time = GraphRange(GraphAxis::kTime);
    EXPECT_EQ(time.max, 60000.0);
    EXPECT_EQ(time.labelId, 22013);
    EXPECT_EQ(GraphTimeMaxMin(0.0), 1.0);
    EXPECT_EQ(GraphTimeMaxMin(-20.0), 1.0);
    EXPECT_EQ(GraphTimeMaxMin(100.0), 101.0);
    EXPECT_EQ(GraphTimeMaxMin(0.5), 1.0);
}

}  // namespace
