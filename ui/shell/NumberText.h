#pragma once
// Number-field rules shared by every page and dialog, without any window:
// what counts as a number text, how an accepted value is shown (cut, not
// rounded), how a field is checked against its range and last accepted text,
// and the power-of-ten rounding the chart axes use.

#include <string>
#include <string_view>

namespace varnex {

// Digits, at most one '.', a '-' only first; nothing else. A lone "-", "."
// or "-." counts (value 0). Empty -> false.
bool IsNumberText(std::string_view text);

// Value of a field's text, read like the runtime's text-to-number conversion.
double EditTextToDouble(std::string_view text);
int EditTextToInt(std::string_view text);

// Rounding to multiples of 10^p, scaled step by step with *10.0 and /10.0.
double TruncateAtDigit(double value, int p);   // toward zero
double CeilAtDigit(double value, int p);
double FloorAtDigit(double value, int p);
double RoundAtDigit(double value, int p);      // half away from zero

// printf("%.{decimals}f") with '.' (ordinary rounding): how a page puts a
// value into a field.
std::string FormatNumberText(double value, int decimals);

// The accepted form of a value: cut toward zero to `decimals` places, a zero
// result shown without a sign ("0.0", never "-0.0").
std::string FormatEditNumber(int decimals, double value);

// Result of checking a field: `accepted` is true only when a new value was
// taken; `shown` is the text the field must show afterwards.
struct FieldCheck {
    bool accepted = false;
    std::string shown;
};

// A field checked against the closed range [min, max]. `last` is the field's
// last accepted text and is updated when a new value is accepted.
FieldCheck ValidateNumberText(const std::string& text, std::string& last, int decimals, double min,
                              double max);

// The lower field of a from-to pair: accepted when min <= v < partner value.
FieldCheck ValidateLowerText(const std::string& text, std::string& last, const std::string& partnerText,
                             int decimals, double min);

// The upper field of a from-to pair: accepted when partner value < v <= max.
FieldCheck ValidateUpperText(const std::string& text, std::string& last, const std::string& partnerText,
                             int decimals, double max);

}  // namespace varnex
