#pragma once
// Tables behind the setting ranges: the input types, the decimal-type test and
// the set-point range of each input type.

#include <optional>

namespace varnex {

constexpr int kInputTypeCount = 25;           // codes 0..24 have a text and a set-point range
constexpr int kInputTypeTextBase = 12000;     // string id of input type 0's text
constexpr int kSensorTypeMax = 25;            // highest code the store accepts (25 has no text)

// True for the input types whose temperatures carry one decimal place
// (codes 1, 2, 3, 4, 6, 8, 10, 14); every other code, in range or not, is false.
bool IsDecimalType(int sensorType);

// String id of the input-type text (12000 + code), or 0 for a code without text.
int InputTypeTextId(int sensorType);

struct SetPointRange {
    int decimal;   // 1: the limits are in tenths
    int lowC, highC;
    int lowF, highF;
};

// The set-point range entry of an input type; empty for codes outside 0..24.
std::optional<SetPointRange> GetSetPointRange(int sensorType);

// Limits of a set point in the field's unit (tenths divided out), by Temp_Unit
// (0 = degC, 1 = degF). Empty for codes outside 0..24.
struct SetPointLimits {
    double low;
    double high;
};
std::optional<SetPointLimits> GetSetPointLimits(int sensorType, int tempUnit);

// low <= v * m <= high with m = 10 for a decimal type; false for a code
// without an entry.
bool IsSetPointInRange(int sensorType, int tempUnit, double value);

}  // namespace varnex
