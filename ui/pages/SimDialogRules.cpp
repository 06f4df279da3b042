/*
 * Works out ranges, label ids and display texts for the condition and graph dialogs from plain
 * values, keeping no state of its own. ConditionRange gives a field's fixed range, and the four
 * functions after it narrow one end by the partner field's current value. ConditionTextsOf formats
 * a whole set of conditions with the help of the item id functions.
 */
#include "ui/pages/SimDialogRules.h"

#include <algorithm>
#include <cmath>

#include "store/NumberFormat.h"
#include "store/ValueTable.h"
#include "resources/StringTable.h"

namespace varnex::pages {

namespace {

// Limits in tenths are computed on whole tenths, so that 50.0 - 0.1 is the
// same double as the text "49.9".
double Tenths(double v) { return std::round(v * 10.0); }

}  // namespace

FieldRange ConditionRange(ConditionField field, int sensorType) {
    const bool dec = IsDecimalType(sensorType);
    switch (field) {
    case ConditionField::kMVUpperLimit: return {1, 0.1, 100.0, 26030};
    case ConditionField::kMVLowerLimit: return {1, 0.0, 99.9, 26031};
    // The ramp rows follow the input type in both decimals and label, so they have to be asked for
    // again when the type changes.
    case ConditionField::kSPRampUpVal: return dec ? FieldRange{1, 0.0, 999.9, 26033} : FieldRange{0, 0.0, 9999.0, 26032};
    case ConditionField::kSPRampDownVal:
        return dec ? FieldRange{1, -0.1, 999.9, 26035} : FieldRange{0, -1.0, 9999.0, 26034};
    case ConditionField::kStepVal: return {1, -100.0, 100.0, 26036};
    case ConditionField::kStepStartTime: return {0, 0.0, 99999.0, 26037};
    case ConditionField::kStepEndTime: return {0, 0.0, 99999.0, 26038};
    case ConditionField::kStableRange: return {1, 0.1, 100.0, 26039};
    case ConditionField::kElectricPower: return {0, 0.0, 100000.0, 26040};
    case ConditionField::kHeatVolumeChg: return {1, 0.1, 10.0, 26041};
    }
    // A value outside the enum gives the default FieldRange: 0..0 and no label.
    return {};
}

// One tenth above the lower limit, and at least 0.1. Example: 49.9 becomes 499 tenths, plus 1 is
// 500, so 50.0.
double MVUpperLimitMin(double lower) { return std::max(0.1, (Tenths(lower) + 1.0) / 10.0); }

// One tenth below the upper limit, and at most 99.9. Example: 50.0 becomes 500 tenths, minus 1 is
// 499, so 49.9.
double MVLowerLimitMax(double upper) { return std::min(99.9, (Tenths(upper) - 1.0) / 10.0); }

// Start and end may be equal; unlike the MV limits, no gap is kept between them.
double StepStartMax(double end) { return std::clamp(end, 0.0, 99999.0); }

double StepEndMin(double start) { return std::clamp(start, 0.0, 99999.0); }

// Example: fall, degF, per hour gives 26009 + 6 + 3 + 2 = 26020, the last id of the block. The
// clamp keeps a bad time unit from reaching a neighbouring label.
int RampLabelId(bool rise, int tempUnit, int timeUnit) {
    const int unit = std::clamp(timeUnit, 0, 2);
    return 26009 + (tempUnit == 1 ? 6 : 0) + (rise ? 0 : 3) + unit;
}

int StableRangeLabelId(int tempUnit) { return tempUnit == 1 ? 26025 : 26024; }

int TimeUnitItemId(int timeUnit) { return 26100 + std::clamp(timeUnit, 0, 2); }

int EasySimItemId(bool on) { return on ? 26103 : 26104; }

std::string CapacityTimesFactorText(double electricPower, double factor) {
    return FormatFixed(electricPower * factor, 1);
}

ConditionTexts ConditionTextsOf(const SimConditions& c, int sensorType) {
    // Matches the decimals ConditionRange gives the ramp rows, so these texts look like the
    // editable ones.
    const int rampDecimals = IsDecimalType(sensorType) ? 1 : 0;
    ConditionTexts t;
    t.mvUpper = FormatFixed(c.MVUpperLimit, 1);
    t.mvLower = FormatFixed(c.MVLowerLimit, 1);
    t.timeUnit = LoadString(TimeUnitItemId(c.SPRampTmUnit));
    t.rampUp = FormatFixed(c.SPRampUpVal, rampDecimals);
    t.rampDown = FormatFixed(c.SPRampDownVal, rampDecimals);
    t.stepVal = FormatFixed(c.StepVal, 1);
    t.stepStart = FormatFixed(c.StepStartTime, 0);
    t.stepEnd = FormatFixed(c.StepEndTime, 0);
    t.stableRange = FormatFixed(c.StableRange, 1);
    t.easySim = LoadString(EasySimItemId(c.EasySim));
    t.electricPower = FormatFixed(c.ElectricPower, 0);
    t.heatFactor = FormatFixed(c.HeatVolumeChg, 1);
    t.capacityTimesFactor = CapacityTimesFactorText(c.ElectricPower, c.HeatVolumeChg);
    return t;
}

FieldRange GraphRange(GraphAxis axis) {
    switch (axis) {
    case GraphAxis::kPV: return {0, -999.0, 9999.0, 21007};
    case GraphAxis::kMV: return {1, 0.0, 100.0, 21008};
    case GraphAxis::kTime: return {0, 1.0, 60000.0, 22013};
    }
    return {};
}

// The next whole number above the minimum, because the time axis has no decimals: 10 gives 11,
// 10.5 also gives 11, and a negative minimum gives 1.
double GraphTimeMaxMin(double timeMin) { return std::max(1.0, std::floor(timeMin) + 1.0); }

}  // namespace varnex::pages
