#pragma once
// Number conversions of the project CSV files, independent of the user's
// locale ('.' is always the decimal point).
//
//   double v = CsvNumber(" 12.5abc");     // 12.5: the longest leading number, none -> 0
//   int n = CsvInteger("-2.9");           // -2: truncated toward zero
//   std::string s = FormatSpPv(99.5, 5);  // "100": integer input types are rounded

#include <string>
#include <string_view>

// Decimal number of a cell, as the C library's strtod reads it.
double CsvNumber(std::string_view cell);
// The number truncated toward zero; beyond the int range it saturates, NaN
// gives INT_MIN (so that every range check refuses it).
int CsvInteger(std::string_view cell);
// Flag columns: true exactly when the number equals 1.
bool CsvFlag(std::string_view cell);
// Integer flag columns: the truncated integer is not 0.
bool CsvIntegerFlag(std::string_view cell);

// Narrowing with IEEE behaviour: beyond the float range gives +-infinity.
float ToFloat(double value);
// Truncation toward zero into 32 bits; saturates, NaN gives INT_MIN.
int TruncToInt(double value);

std::string FormatF6(double value);    // "%f"
std::string FormatF15(double value);   // "%.15f"
std::string FormatF1(double value);    // "%.1f"
std::string FormatInt(long long value);   // "%d" / "%ld"
// "%ld" of a float truncated toward zero (saturating at the 32-bit range).
std::string FormatTruncated(double value);
// SP and PV of the log files: "%.1f" for the decimal input types, otherwise
// rounded half away from zero and written as an integer.
std::string FormatSpPv(double value, int sensorType);
