#pragma once
// Locale-independent number parsing and printing. Project files and the
// command line always use '.' as the decimal point, whatever LC_NUMERIC says.

#include <cstdint>
#include <string>
#include <string_view>

// Longest leading number as the C locale's strtod reads it: leading white
// space and one sign allowed, "12abc" -> 12, no number -> 0.
double ParseDouble(std::string_view text);
// As ParseDouble, also telling whether any number was found and how many
// characters it used.
double ParseDouble(std::string_view text, size_t* consumed);

// Leading integer as strtol reads it in base 10 (white space, sign, digits);
// no digits -> 0; values beyond the type saturate.
long long ParseLongLong(std::string_view text);
int ParseInt(std::string_view text);

// printf("%.*f", decimals, value) with '.' whatever the locale; exact decimal
// expansion and round-half-even ties as glibc prints.
std::string FormatFixed(double value, int decimals);
// The same text appended to `out`.
void AppendFixed(std::string& out, double value, int decimals);
// The same text written to `out`, which has room for kMaxFixedChars
// characters (1e308 with 15 decimals needs about 330); returns its length.
// The file writers format millions of numbers this way, without a string.
inline constexpr size_t kMaxFixedChars = 400;
size_t FormatFixedTo(char* out, double value, int decimals);
// printf("%f", value): six decimals.
inline std::string FormatF(double value) { return FormatFixed(value, 6); }
