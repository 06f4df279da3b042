/*
 * Answers range questions about input types from one constant table indexed by the type code.
 * GetSetPointRange does the bounds check and copies out a row; GetSetPointLimits and
 * IsSetPointInRange both build on it, so an unknown code never reaches the array. Nothing here
 * keeps mutable state.
 */
#include "store/ValueTable.h"

namespace varnex {

namespace {

// Row position is the type code, so rows must not be reordered. The decimal flag here must agree
// with the switch in IsDecimalType, which lists the same codes separately.
constexpr SetPointRange kSetPointRanges[kInputTypeCount] = {
    {0, -200, 850, -300, 1500},     // 0
    {1, -1999, 5000, -1999, 9000},  // 1
    {1, 0, 1000, 0, 2100},          // 2
    {1, -1999, 5000, -1999, 9000},  // 3
    {1, 0, 1000, 0, 2100},          // 4
    {0, -200, 1300, -300, 2300},    // 5
    {1, -200, 5000, 0, 9000},       // 6
    {0, -100, 850, -100, 1500},     // 7
    {1, -200, 4000, 0, 7500},       // 8
    {0, -200, 400, -300, 700},      // 9
    {1, -1999, 4000, -1999, 7000},  // 10
    {0, -200, 600, -300, 1100},     // 11
    {0, -100, 850, -100, 1500},     // 12
    {0, -200, 400, -300, 700},      // 13
    {1, -1999, 4000, -1999, 7000},  // 14
    {0, -200, 1300, -300, 2300},    // 15
    {0, 0, 1700, 0, 3000},          // 16
    {0, 0, 1700, 0, 3000},          // 17
    {0, 100, 1800, 300, 3200},      // 18
    {0, 0, 2300, 0, 3200},          // 19
    {0, 0, 1300, 0, 2300},          // 20
    {0, 0, 90, 0, 190},             // 21
    {0, 0, 120, 0, 240},            // 22
    {0, 0, 165, 0, 320},            // 23
    {0, 0, 260, 0, 500},            // 24
};

}  // namespace

bool IsDecimalType(int sensorType) {
    switch (sensorType) {
        case 1: case 2: case 3: case 4: case 6: case 8: case 10: case 14:
            return true;
        default:
            return false;
    }
}

int InputTypeTextId(int sensorType) {
    if (sensorType < 0 || sensorType >= kInputTypeCount) return 0;
    return kInputTypeTextBase + sensorType;
}

std::optional<SetPointRange> GetSetPointRange(int sensorType) {
    if (sensorType < 0 || sensorType >= kInputTypeCount) return std::nullopt;
    return kSetPointRanges[sensorType];
}

std::optional<SetPointLimits> GetSetPointLimits(int sensorType, int tempUnit) {
    auto range = GetSetPointRange(sensorType);
    if (!range) return std::nullopt;
    // Type 1 in degC stores -1999 and 5000, which become -199.9 and 500.0. Any tempUnit other than
    // 1 gets the degC pair.
    const double m = range->decimal ? 10.0 : 1.0;
    if (tempUnit == 1) return SetPointLimits{range->lowF / m, range->highF / m};
    return SetPointLimits{range->lowC / m, range->highC / m};
}

bool IsSetPointInRange(int sensorType, int tempUnit, double value) {
    auto range = GetSetPointRange(sensorType);
    if (!range) return false;
    const double m = range->decimal ? 10.0 : 1.0;
    // Scaling the value keeps the limits as whole numbers. Nothing is rounded: for type 1 in degC,
    // 500.04 becomes about 5000.4 and is refused.
    const double scaled = value * m;
    if (tempUnit == 1) return range->lowF <= scaled && scaled <= range->highF;
    return range->lowC <= scaled && scaled <= range->highC;
}

}  // namespace varnex
