#pragma once
// The rules of the simulation page's condition and graph dialogs without a
// window: the range, decimals and range label of every field, the bounds
// that one field of a pair takes from the other, the labels that follow the
// temperature unit and the SP ramp's time unit, and the texts of the
// read-only columns.

#include <string>

#include "store/SimRun.h"

namespace varnex::pages {

// A number field's closed range, its decimals and the string id of the
// range text shown beside it (0: none).
struct FieldRange {
    int decimals = 0;
    double min = 0.0;
    double max = 0.0;
    int labelId = 0;
};

// ---- Condition dialog ----
enum class ConditionField {
    kMVUpperLimit,
    kMVLowerLimit,
    kSPRampUpVal,
    kSPRampDownVal,
    kStepVal,
    kStepStartTime,
    kStepEndTime,
    kStableRange,
    kElectricPower,
    kHeatVolumeChg,
};

// The fixed range of a field; the ramp rows by the input type (whole numbers,
// or one decimal for a decimal input type). The MV limits and the step times
// are bounded by their partners as well (below).
FieldRange ConditionRange(ConditionField field, int sensorType);

// The MV upper limit must lie above the lower limit (in tenths), up to 100.0.
double MVUpperLimitMin(double lower);
// The MV lower limit lies within 0.0 .. min(99.9, upper - 0.1).
double MVLowerLimitMax(double upper);
// The step start lies within 0 .. end; the end within start .. 99999.
double StepStartMax(double end);
double StepEndMin(double start);

// Label of the ramp rows by temperature unit (0 degC, 1 degF) and the
// ramp's time unit (0 /s, 1 /min, 2 /h): 26009..26020.
int RampLabelId(bool rise, int tempUnit, int timeUnit);
// Label of the stable range: 26024 degC, 26025 degF.
int StableRangeLabelId(int tempUnit);
// Items of the time-unit combo (index = SPRampTmUnit) and of the simple
// simulation combo (index 0 off, 1 on).
int TimeUnitItemId(int timeUnit);
int EasySimItemId(bool on);

// Heater capacity times factor, as the dialog shows it (one decimal).
std::string CapacityTimesFactorText(double electricPower, double factor);

// The texts of one run's conditions in the dialog's read-only columns, in
// the order of the rows (the combos as their item texts).
struct ConditionTexts {
    std::string mvUpper, mvLower;
    std::string timeUnit;
    std::string rampUp, rampDown;
    std::string stepVal, stepStart, stepEnd;
    std::string stableRange;
    std::string easySim;
    std::string electricPower, heatFactor, capacityTimesFactor;
};
ConditionTexts ConditionTextsOf(const SimConditions& c, int sensorType);

// ---- Graph dialog ----
enum class GraphAxis { kPV, kMV, kTime };
// Range of an axis's minimum and maximum (each pair: minimum below maximum).
FieldRange GraphRange(GraphAxis axis);
// The time maximum is at least 1 and above the (disabled) time minimum.
double GraphTimeMaxMin(double timeMin);

}  // namespace varnex::pages
