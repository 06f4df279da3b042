/*
 * Checks typed numbers and brings accepted ones into their display form. A check goes through
 * fixed stages: unchanged text, number syntax, limits, then cutting to the decimals, and a text
 * refused on the way is answered with the last accepted one. The caller owns that last text, and
 * it is overwritten here on acceptance. The digit rounding rests on one helper that shifts the
 * wanted digit to the units place, applies a rule and shifts back.
 */
#include "ui/shell/NumberText.h"

#include <cmath>

#include "store/NumberFormat.h"

namespace varnex {

bool IsNumberText(std::string_view text) {
    if (text.empty()) return false;
    bool seenPoint = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            if (seenPoint) return false;
            seenPoint = true;
            continue;
        }
        if (c == '-' && i == 0) continue;
        return false;
    }
    return true;
}

double EditTextToDouble(std::string_view text) { return ParseDouble(text); }
int EditTextToInt(std::string_view text) { return ParseInt(text); }

namespace {

// Scales by 10^-p step by step, applies the rule, and scales back.
template <typename Rule>
double AtDigit(double value, int p, Rule rule) {
    double x = value;
    if (p >= 0) {
        for (int i = 0; i < p; ++i) x /= 10.0;
        x = rule(x);
        for (int i = 0; i < p; ++i) x *= 10.0;
    } else {
        for (int i = 0; i < -p; ++i) x *= 10.0;
        x = rule(x);
        for (int i = 0; i < -p; ++i) x /= 10.0;
    }
    return x;
}

}  // namespace

double TruncateAtDigit(double value, int p) {
    return AtDigit(value, p, [](double x) { return x >= 0.0 ? std::floor(x) : std::ceil(x); });
}

double CeilAtDigit(double value, int p) {
    return AtDigit(value, p, [](double x) { return std::ceil(x); });
}

double FloorAtDigit(double value, int p) {
    return AtDigit(value, p, [](double x) { return std::floor(x); });
}

double RoundAtDigit(double value, int p) {
    // Adding 0.5 before floor would take -2.5 to -2, so negative values are mirrored: -2.5 - 0.5 =
    // -3, and ceil leaves -3.
    return AtDigit(value, p, [](double x) { return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); });
}

std::string FormatNumberText(double value, int decimals) { return FormatFixed(value, decimals); }

std::string FormatEditNumber(int decimals, double value) {
    // The digit position is the negated number of decimals, so 2 decimals cut at 10^-2.
    double cut = TruncateAtDigit(value, -decimals);
    // -0.04 with one decimal is cut to -0.0, which compares equal to 0.0 and is replaced by the
    // positive zero.
    if (cut == 0.0) cut = 0.0;   // -0 shows as 0
    return FormatFixed(cut, decimals);
}

FieldCheck ValidateNumberText(const std::string& text, std::string& last, int decimals, double min,
                              double max) {
    FieldCheck check;
    // Comes before the limits, so an untouched text stays even if it lies outside the range, for
    // example after the range was changed.
    if (text == last) {
        check.shown = text;
        return check;
    }
    if (!IsNumberText(text)) {
        check.shown = last;
        return check;
    }
    const double v = EditTextToDouble(text);
    // The value is tested as typed, before it is cut: with a maximum of 500, 500.04 is refused
    // although it would be shown as 500.0.
    if (v < min || v > max) {
        check.shown = last;
        return check;
    }
    check.shown = FormatEditNumber(decimals, v);
    // Typing 12.34 over 12.3 in a field with one decimal gives 12.3 again. The field is put back
    // to that text, but nothing counts as newly accepted.
    if (check.shown != last) {
        last = check.shown;
        check.accepted = true;
    }
    return check;
}

namespace {

// Same stages as ValidateNumberText, but the limit test is passed in and also receives the
// partner's value.
template <typename Accept>
FieldCheck ValidatePair(const std::string& text, std::string& last, const std::string& partnerText,
                        int decimals, Accept accept) {
    FieldCheck check;
    if (text == last) {
        check.shown = text;
        return check;
    }
    if (!IsNumberText(text)) {
        check.shown = last;
        return check;
    }
    const double v = EditTextToDouble(text);
    // The partner's text is converted without a syntax check, so the result depends on what
    // ParseDouble makes of it.
    const double w = EditTextToDouble(partnerText);
    if (accept(v, w)) {
        check.shown = FormatEditNumber(decimals, v);
        if (check.shown != last) {
            last = check.shown;
            check.accepted = true;
        }
    } else {
        check.shown = last;
    }
    return check;
}

}  // namespace

FieldCheck ValidateLowerText(const std::string& text, std::string& last, const std::string& partnerText,
                             int decimals, double min) {
    // Equal values are refused: 50 in the lower field fails against 50 in the upper one, while a
    // value equal to min passes.
    return ValidatePair(text, last, partnerText, decimals, [min](double v, double w) { return v < w && v >= min; });
}

FieldCheck ValidateUpperText(const std::string& text, std::string& last, const std::string& partnerText,
                             int decimals, double max) {
    return ValidatePair(text, last, partnerText, decimals, [max](double v, double w) { return v > w && v <= max; });
}

}  // namespace varnex
