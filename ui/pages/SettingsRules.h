#pragma once
// The settings page's rules without a window: the format and range of each
// number field, the range and unit texts beside them, what a change of the
// input type, temperature unit, integral/derivative time unit or SP ramp
// time unit does to the store, and the check that keeps a value the
// controller must not receive from being written.
//
// The change rules work on the process-wide store (GetSettingData,
// GetProjectData): the simulation runs check their ramp values against the
// store's input type.

#include <string>

namespace varnex::ui {

// The number fields of the settings page.
enum class SettingsField { P, I, D, Alpha, MvHigh, MvLow, RampRise, RampFall };

struct FieldFormat {
    int decimals;      // digits after the point ("%d" for 0)
    double min;
    double max;
    int rangeTextId;   // the range text beside the field
};

// Format and accepted range of a field for the input type and the
// integral/derivative time unit: I and D whole seconds 0..9999 (unit 0) or
// tenths 0.0..999.9 (unit 1); the SP ramp rise 0..9999 / 0.0..999.9 and
// fall -1..9999 / -0.1..999.9 by whether the input type has one decimal.
FieldFormat GetFieldFormat(SettingsField field, int sensorType, int idTimeUnit);

// The field's value in the store, and storing an accepted value through the
// store's validated setter (false when the store refuses it).
double GetFieldValue(SettingsField field);
bool StoreFieldValue(SettingsField field, double value);

// String ids of the unit texts: "℃"/"ﾟF" beside P, and the ramp rate
// ("℃/min", ...) beside the rise (`fall` false) or the fall edit.
int TempUnitTextId(int tempUnit);
int RampRateTextId(int tempUnit, int rampUnit, bool fall);

// A ramp rate shown for one input type, carried over to another so that
// the integer the controller receives stays the same: divided by 10 when
// only the new type has a decimal place, multiplied by 10 (rounded half
// away from zero) when only the old one had; unchanged otherwise.
double ConvertRampRate(double value, int oldSensorType, int newSensorType);

// Input type chosen: stores Sensor_Type, converts the SP ramp rates of the
// settings and of the current, recorded and base simulation runs (above),
// then limits the set points (LimitSetPoints); marks the project modified.
// False, changing nothing, for a code outside 0..24.
bool ApplyInputTypeChange(int sensorType);

// Temperature unit chosen: stores Temp_Unit and limits the set points;
// marks the project modified. False, changing nothing, for a unit other
// than 0 or 1.
bool ApplyTempUnitChange(int tempUnit);

// Integral/derivative time unit chosen: when it really changes, stores it,
// resets P, I, D to 8.0, 233, 40 in the settings and in the current
// simulation run, and marks the project modified. False when nothing
// changed.
bool ApplyIdTimeUnitChange(int idTimeUnit);

// SP ramp time unit chosen (0 per second, 1 per minute, 2 per hour); marks
// the project modified. False, changing nothing, for another value.
bool ApplyRampUnitChange(int rampUnit);

// The set points against the range of the store's input type and unit:
// the logging set points SP_AT, SP_Start and SP_Rising become 0 when
// outside, the current run's SP0 becomes 0 when outside and its SP1 is
// limited to the nearer end. An input type without a range (25) leaves
// them as they are.
void LimitSetPoints();

// The first setting that must not go to the controller, as "<name>=<value>"
// ("" when every value may be written): an input type outside 0..24 (25 is
// an analogue input this tool refuses), a unit or choice outside its list,
// or a number outside its range for the current input type and time unit.
std::string FirstUnwritableSetting();

}  // namespace varnex::ui
