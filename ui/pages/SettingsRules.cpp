/*
 * Decides what the settings page's number fields accept, which texts stand beside them, and how a
 * new choice changes the stored values. The Apply functions store the new choice first, then
 * adjust the values that depend on it, and set the modified flag last. A change of input type or
 * temperature unit ends in LimitSetPoints, which reads both back from the store and so has to run
 * after they are set. FirstUnwritableSetting takes its ranges from GetFieldFormat, so a range
 * changed there also changes what may be written.
 */
#include "ui/pages/SettingsRules.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "store/DebugTrace.h"
#include "store/Store.h"
#include "store/ValueTable.h"

namespace varnex::ui {

namespace {

// String ids of the range texts beside the fields.
constexpr int kRangeP = 11019;
constexpr int kRangeIWhole = 11020;
constexpr int kRangeITenths = 11021;
constexpr int kRangeDWhole = 11022;
constexpr int kRangeDTenths = 11023;
constexpr int kRangeAlpha = 11024;
constexpr int kRangeMvHigh = 11025;
constexpr int kRangeMvLow = 11026;
constexpr int kRangeRiseWhole = 11027;
constexpr int kRangeRiseDecimal = 11028;
constexpr int kRangeFallWhole = 11029;
constexpr int kRangeFallDecimal = 11030;
constexpr int kRateRiseBase = 11037;   // 11037..11042: degC /s /min /h, degF /s /min /h
constexpr int kRateFallBase = 11043;   // 11043..11048: the same for the fall
constexpr int kTempUnitBase = 12026;   // "℃", "ﾟF"

// The three defaults fit both time units: 233 and 40 lie within 0..9999 as well as within
// 0.0..999.9, so ApplyIdTimeUnitChange can use them in either direction.
constexpr float kDefaultP = 8.0f;
constexpr float kDefaultI = 233.0f;
constexpr float kDefaultD = 40.0f;

// These names end up in the text FirstUnwritableSetting returns. A value outside the enum falls
// through the switch and gives "?".
const char* FieldName(SettingsField field) {
    switch (field) {
    case SettingsField::P: return "P";
    case SettingsField::I: return "I";
    case SettingsField::D: return "D";
    case SettingsField::Alpha: return "Alpha";
    case SettingsField::MvHigh: return "MV_Higher_Limit";
    case SettingsField::MvLow: return "MV_Lower_Limit";
    case SettingsField::RampRise: return "SP_Ramp_Set";
    case SettingsField::RampFall: return "SP_Ramp_Fall";
    }
    return "?";
}

std::string Named(const char* name, double value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s=%g", name, value);
    return text;
}

}  // namespace

FieldFormat GetFieldFormat(SettingsField field, int sensorType, int idTimeUnit) {
    const bool tenths = idTimeUnit == 1;
    const bool decimal = IsDecimalType(sensorType);
    switch (field) {
    case SettingsField::P: return {1, 0.1, 999.9, kRangeP};
    case SettingsField::I:
        return tenths ? FieldFormat{1, 0.0, 999.9, kRangeITenths} : FieldFormat{0, 0.0, 9999.0, kRangeIWhole};
    case SettingsField::D:
        return tenths ? FieldFormat{1, 0.0, 999.9, kRangeDTenths} : FieldFormat{0, 0.0, 9999.0, kRangeDWhole};
    case SettingsField::Alpha: return {2, 0.0, 1.0, kRangeAlpha};
    case SettingsField::MvHigh: return {1, 0.1, 100.0, kRangeMvHigh};
    case SettingsField::MvLow: return {1, 0.0, 99.9, kRangeMvLow};
    case SettingsField::RampRise:
        return decimal ? FieldFormat{1, 0.0, 999.9, kRangeRiseDecimal} : FieldFormat{0, 0.0, 9999.0, kRangeRiseWhole};
    case SettingsField::RampFall:
        // The fall reaches one step below zero. Both forms are the same integer in the
        // controller's scale: -0.1 with one decimal and -1 without.
        return decimal ? FieldFormat{1, -0.1, 999.9, kRangeFallDecimal}
                       : FieldFormat{0, -1.0, 9999.0, kRangeFallWhole};
    }
    // A value outside the enum gets the closed range 0..0 and text id 0.
    return {0, 0.0, 0.0, 0};
}

double GetFieldValue(SettingsField field) {
    const CSettingData& s = *GetSettingData();
    switch (field) {
    case SettingsField::P: return s.GetP();
    case SettingsField::I: return s.GetI();
    case SettingsField::D: return s.GetD();
    case SettingsField::Alpha: return s.GetAlpha();
    case SettingsField::MvHigh: return s.GetMV_Higher_Limit();
    case SettingsField::MvLow: return s.GetMV_Lower_Limit();
    case SettingsField::RampRise: return s.GetSP_Ramp_Set();
    case SettingsField::RampFall: return s.GetSP_Ramp_Fall();
    }
    return 0.0;
}

// The value is narrowed to float before the setter sees it, so range checks on it have to allow
// for float rounding. Unlike the Apply functions, this one does not call SetModified itself.
bool StoreFieldValue(SettingsField field, double value) {
    CSettingData& s = *GetSettingData();
    const float v = static_cast<float>(value);
    switch (field) {
    case SettingsField::P: return s.SetP(v);
    case SettingsField::I: return s.SetI(v);
    case SettingsField::D: return s.SetD(v);
    case SettingsField::Alpha: return s.SetAlpha(v);
    case SettingsField::MvHigh: return s.SetMV_Higher_Limit(v);
    case SettingsField::MvLow: return s.SetMV_Lower_Limit(v);
    case SettingsField::RampRise: return s.SetSP_Ramp_Set(v);
    case SettingsField::RampFall: return s.SetSP_Ramp_Fall(v);
    }
    return false;
}

int TempUnitTextId(int tempUnit) { return kTempUnitBase + (tempUnit == 1 ? 1 : 0); }

// An unknown time unit falls back to 1, per minute, which keeps the id inside its block of six.
// Example: fall, degF, per hour gives 11043 + 3 + 2 = 11048.
int RampRateTextId(int tempUnit, int rampUnit, bool fall) {
    const int unit = rampUnit >= 0 && rampUnit <= 2 ? rampUnit : 1;
    return (fall ? kRateFallBase : kRateRiseBase) + (tempUnit == 1 ? 3 : 0) + unit;
}

// Example: 15 for a whole-number type becomes 1.5 for a decimal type, and 1.5 becomes 15 on the
// way back. The range ends map onto each other too: 9999 to 999.9 and -1 to -0.1.
double ConvertRampRate(double value, int oldSensorType, int newSensorType) {
    const bool was = IsDecimalType(oldSensorType);
    const bool now = IsDecimalType(newSensorType);
    if (was == now) return value;
    if (now) return value / 10.0;
    // Rounding is needed because a stored float such as 1.1 is not exact and times 10 would not
    // give exactly 11. A second decimal is lost here: 1.25 becomes 12.5 and then 13.
    return std::round(value * 10.0);   // half away from zero
}

bool ApplyInputTypeChange(int sensorType) {
    if (sensorType < 0 || sensorType >= kInputTypeCount) return false;
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    // Read before SetSensor_Type overwrites it; the conversion below needs both the old and the
    // new type.
    const int old = s.GetSensor_Type();
    // The type first: the ramp setters check against the new type's range.
    if (!s.SetSensor_Type(sensorType)) return false;
    // Two types with the same number of decimals share one ramp scale, so their rates stay
    // untouched.
    if (IsDecimalType(old) != IsDecimalType(sensorType)) {
        auto convert = [&](float v) { return static_cast<float>(ConvertRampRate(v, old, sensorType)); };
        if (!s.SetSP_Ramp_Set(convert(s.GetSP_Ramp_Set())) || !s.SetSP_Ramp_Fall(convert(s.GetSP_Ramp_Fall())))
            DebugTrace("[ERROR]SP ramp of the settings not converted.");
        // For each run both rates are converted before either setter is called, so the second does
        // not depend on what the first setter did. A refused rate is traced, but the new input
        // type stays and the function still returns true.
        for (CSimRun* run : {&p.NowRun(), &s.MemRun(), &s.BasRun()}) {
            const SimConditions& c = run->GetConditions();
            const float up = convert(c.SPRampUpVal);
            const float down = convert(c.SPRampDownVal);
            if (!run->SetSPRampUpVal(up) || !run->SetSPRampDownVal(down))
                DebugTrace("[ERROR]%sSP ramp not converted.", run->Prefix());
        }
    }
    // Runs last because it takes the range from the input type now in the store.
    LimitSetPoints();
    s.SetModified(true);
    return true;
}

// No set point is converted between degrees here: the numbers are only checked against the new
// unit's range by LimitSetPoints, which needs Temp_Unit stored first.
bool ApplyTempUnitChange(int tempUnit) {
    CSettingData& s = *GetSettingData();
    if (!s.SetTemp_Unit(tempUnit)) return false;
    LimitSetPoints();
    s.SetModified(true);
    return true;
}

bool ApplyIdTimeUnitChange(int idTimeUnit) {
    CSettingData& s = *GetSettingData();
    if (idTimeUnit == s.GetID_TIME_UNIT()) return false;
    if (!s.SetID_TIME_UNIT(idTimeUnit)) return false;
    s.SetP(kDefaultP);
    s.SetI(kDefaultI);
    s.SetD(kDefaultD);
    CSimRun& now = GetProjectData()->NowRun();
    // The result is copied, changed and handed back whole, so the members other than the three PID
    // values keep what they had.
    SimResult result = now.GetResult();
    result.SimP = kDefaultP;
    result.SimI = kDefaultI;
    result.SimD = kDefaultD;
    if (!now.SetResult(result)) DebugTrace("[ERROR]Now_ PID not reset.");
    s.SetModified(true);
    return true;
}

bool ApplyRampUnitChange(int rampUnit) {
    if (rampUnit < 0 || rampUnit > 2) return false;
    CSettingData& s = *GetSettingData();
    // The store keeps this choice as a float. 0, 1 and 2 are exact in float, which is why
    // FirstUnwritableSetting can compare them with ==-style tests.
    if (!s.SetSP_Ramp_Unit(static_cast<float>(rampUnit))) return false;
    s.SetModified(true);
    return true;
}

// Precondition: the input type and temperature unit to check against are already in the store. The
// function does not set the modified flag; its callers here do that after it returns.
void LimitSetPoints() {
    CSettingData& s = *GetSettingData();
    const int type = s.GetSensor_Type();
    const int unit = s.GetTemp_Unit();
    const std::optional<SetPointRange> range = GetSetPointRange(type);
    const std::optional<SetPointLimits> limits = GetSetPointLimits(type, unit);
    if (!range || !limits) return;   // no range for this input type: nothing to compare with
    // Compared in the table's units: tenths for an input type with a decimal.
    const double m = range->decimal ? 10.0 : 1.0;
    const int low = unit == 1 ? range->lowF : range->lowC;
    const int high = unit == 1 ? range->highF : range->highC;
    // The value is scaled up instead of the limits being scaled down, so the limits stay whole
    // numbers. Example: with a decimal type, 50.5 is compared as 505. Both ends count as inside.
    auto inside = [&](double v) { return low <= v * m && v * m <= high; };

    if (!inside(s.GetSP_AT())) s.SetSP_AT(0.0);
    if (!inside(s.GetSP_Start())) s.SetSP_Start(0.0);
    if (!inside(s.GetSP_Rising())) s.SetSP_Rising(0.0);

    CSimRun& now = GetProjectData()->NowRun();
    SimResult result = now.GetResult();
    bool changed = false;
    if (!inside(result.SP0)) {
        result.SP0 = 0.0;
        changed = true;
    }
    // The comparison is in the table's units, but the limits are assigned without dividing by m,
    // so they have to be in SP1's own units.
    if (result.SP1 * m < low) {
        result.SP1 = limits->low;
        changed = true;
    } else if (result.SP1 * m > high) {
        result.SP1 = limits->high;
        changed = true;
    }
    // SP0 and SP1 are stored in one SetResult call, and only when one of them changed.
    if (changed && !now.SetResult(result)) DebugTrace("[ERROR]Now_ set points not limited.");
}

// The type and units are checked before the numbers because GetFieldFormat picks the ranges by
// them. The search stops at the first bad setting, so a second one shows up only after the first
// is corrected.
std::string FirstUnwritableSetting() {
    const CSettingData& s = *GetSettingData();
    if (s.GetSensor_Type() < 0 || s.GetSensor_Type() >= kInputTypeCount)
        return Named("Sensor_Type", s.GetSensor_Type());
    if (s.GetTemp_Unit() != 0 && s.GetTemp_Unit() != 1) return Named("Temp_Unit", s.GetTemp_Unit());
    if (s.GetID_TIME_UNIT() != 0 && s.GetID_TIME_UNIT() != 1) return Named("ID_TIME_UNIT", s.GetID_TIME_UNIT());
    const float rampUnit = s.GetSP_Ramp_Unit();
    if (rampUnit != 0.0f && rampUnit != 1.0f && rampUnit != 2.0f) return Named("SP_Ramp_Unit", rampUnit);
    for (SettingsField field : {SettingsField::P, SettingsField::I, SettingsField::D, SettingsField::Alpha,
                                SettingsField::MvHigh, SettingsField::MvLow, SettingsField::RampRise,
                                SettingsField::RampFall}) {
        const FieldFormat format = GetFieldFormat(field, s.GetSensor_Type(), s.GetID_TIME_UNIT());
        // Compared as the store compares: in float.
        const float v = static_cast<float>(GetFieldValue(field));
        // Example: 999.9 as a float is about 999.90002, which is above the double 999.9; casting
        // the limits to float makes the two equal, so the maximum is accepted. The negated form
        // also rejects NaN, for which both comparisons are false.
        if (!(v >= static_cast<float>(format.min) && v <= static_cast<float>(format.max)))
            return Named(FieldName(field), v);
    }
    return "";
}

}  // namespace varnex::ui
