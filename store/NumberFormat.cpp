#include "store/NumberFormat.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

double ParseDouble(std::string_view text, size_t* consumed) {
    size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) ++pos;
    bool negative = false;
    size_t signPos = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars rejects a leading '+', and would accept a second '-': the sign
    // is taken off above so only the unsigned number is handed over.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (consumed) *consumed = 0;
        return 0.0;
    }
    double value = 0.0;
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        if (consumed) *consumed = 0;
        (void)signPos;
        return 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // strtod gives HUGE_VAL for overflow and 0 (or a subnormal) for underflow.
        // from_chars leaves value untouched; decide by the exponent's sign.
        std::string_view digits(first, static_cast<size_t>(result.ptr - first));
        size_t e = digits.find_first_of("eE");
        bool underflow = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = underflow ? 0.0 : HUGE_VAL;
    }
    if (consumed) *consumed = static_cast<size_t>(result.ptr - text.data());
    return negative ? -value : value;
}

double ParseDouble(std::string_view text) { return ParseDouble(text, nullptr); }

long long ParseLongLong(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    unsigned long long magnitude = 0;
    bool overflow = false;
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1ULL
                                              : static_cast<unsigned long long>(LLONG_MAX);
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        const unsigned digit = static_cast<unsigned>(text[pos] - '0');
        if (magnitude > (limit - digit) / 10ULL) overflow = true;
        if (!overflow) magnitude = magnitude * 10ULL + digit;
        ++pos;
    }
    if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
    if (negative) return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
    return static_cast<long long>(magnitude);
}

int ParseInt(std::string_view text) {
    const long long v = ParseLongLong(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // 1e308 with 15 decimals needs ~330 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}
