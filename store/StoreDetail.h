#pragma once
// Setter helpers shared by the store's translation units: store when in range,
// trace the value in the field's format, and report the outcome.

#include <string>

#include "store/DebugTrace.h"

namespace store_detail {

inline bool Assign(int& field, int value, bool ok, const char* name) {
    if (!ok) {
        DebugTrace("%s [ERROR]Value=%d", name, value);
        return false;
    }
    field = value;
    DebugTrace("%s Value=%d", name, value);
    return true;
}

template <typename Real>
inline bool Assign(Real& field, Real value, bool ok, const char* name, int decimals = 1) {
    if (!ok) {
        DebugTrace("%s [ERROR]Value=%.*f", name, decimals, static_cast<double>(value));
        return false;
    }
    field = value;
    DebugTrace("%s Value=%.*f", name, decimals, static_cast<double>(value));
    return true;
}

inline void AssignText(std::string& field, const std::string& value, const char* name) {
    field = value;
    DebugTrace("%s Value=%s", name, value.c_str());
}

// Range of I, D, SimI and SimD by ID_TIME_UNIT; traces and refuses any other unit.
template <typename Real>
inline bool InTimeRange(Real value, int idTimeUnit) {
    if (idTimeUnit == 0) return value >= Real(0) && value <= Real(9999);
    if (idTimeUnit == 1) return value >= Real(0) && value <= Real(999.9);
    DebugTrace("[ERROR]m_IDTimeUnit is %d", idTimeUnit);
    return false;
}

// Ramp rates by input type: decimal types [0 or -0.1, 999.9], others [0 or -1, 9999].
inline bool InRampRiseRange(float v, bool decimal) {
    return decimal ? (v >= 0.0f && v <= 999.9f) : (v >= 0.0f && v <= 9999.0f);
}
inline bool InRampFallRange(float v, bool decimal) {
    return decimal ? (v >= -0.1f && v <= 999.9f) : (v >= -1.0f && v <= 9999.0f);
}

}  // namespace store_detail
