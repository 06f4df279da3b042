/*
 * Turns CSV cells into numbers and numbers into cell text. The integer and flag readers build on
 * CsvNumber, and TruncToInt bounds integers read from cells as well as those written from doubles.
 * Out-of-range values are clamped or become infinite, with no error reported.
 */
#include "files/CsvFormat.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "store/NumberFormat.h"
#include "store/ValueTable.h"

double CsvNumber(std::string_view cell) { return ParseDouble(cell); }

int TruncToInt(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value)) return INT_MIN;
    const double t = std::trunc(value);
    if (t >= 2147483647.0) return INT_MAX;
    if (t <= -2147483648.0) return INT_MIN;
    return static_cast<int>(t);
}

int CsvInteger(std::string_view cell) { return TruncToInt(CsvNumber(cell)); }

bool CsvFlag(std::string_view cell) { return CsvNumber(cell) == 1.0; }

// "1.5" is true here but false for CsvFlag; "0.9" is false for both.
bool CsvIntegerFlag(std::string_view cell) { return CsvInteger(cell) != 0; }

float ToFloat(double value) {
    // Halfway between FLT_MAX and the next power of two rounds to infinity.
    static const double kOverflow = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (value >= kOverflow) return HUGE_VALF;
    if (value <= -kOverflow) return -HUGE_VALF;
    // Up to the halfway point the nearest float is still FLT_MAX; NaN matches no test and stays
    // NaN.
    if (value > static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (value < -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(value);
}

std::string FormatF6(double value) { return FormatFixed(value, 6); }
std::string FormatF15(double value) { return FormatFixed(value, 15); }
std::string FormatF1(double value) { return FormatFixed(value, 1); }
std::string FormatInt(long long value) { return std::to_string(value); }

std::string FormatTruncated(double value) {
    // NaN has no integer: written as 0 rather than an arbitrary bit pattern.
    if (std::isnan(value)) return "0";
    return std::to_string(TruncToInt(value));
}

std::string FormatSpPv(double value, int sensorType) {
    if (varnex::IsDecimalType(sensorType)) return FormatF1(value);
    if (std::isnan(value)) return "0";
    // -2.5 becomes -3.0 and gives "-3"; -0.4 becomes -0.9 and gives "0".
    const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
    return std::to_string(TruncToInt(rounded));
}
