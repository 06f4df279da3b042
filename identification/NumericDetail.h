#pragma once
// Small numeric helpers shared by the identification sources.

#include <climits>
#include <cmath>
#include <cstdint>

namespace ident_detail {

// C's (int) cast of a double, truncating toward zero, without undefined
// behaviour outside the int range (saturates; NaN gives 0).
inline int32_t TruncInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace ident_detail
