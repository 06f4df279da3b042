#include "store/NumberFormat.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

namespace {

constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimals the project files hold ("12.345600", "3", "0.5"): at
// most 19 digits, no exponent. Its digits w with k decimals give w / 10^k,
// one correctly rounded division of two exact doubles (w up to 2^53, 10^k
// for k up to 22): the same bits as any correctly rounded reader. False for
// every other text, which the caller reads the general way.
bool FastDecimal(const char* first, const char* last, double& value, const char*& end) {
    // More than 19 digits may wrap w around: such a text is refused below.
    const char* p = first;
    std::uint64_t w = 0;
    while (p < last && static_cast<unsigned>(*p - '0') < 10u) w = w * 10 + static_cast<unsigned>(*p++ - '0');
    const size_t whole = static_cast<size_t>(p - first);
    size_t decimals = 0;
    if (p < last && *p == '.') {
        const char* fraction = ++p;
        while (p < last && static_cast<unsigned>(*p - '0') < 10u) w = w * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<size_t>(p - fraction);
        if (decimals == 0) return false;
    }
    if (whole + decimals == 0 || whole + decimals > 19 || w > (std::uint64_t{1} << 53) || decimals > 22) return false;
    // An exponent, or a second point: not this simple form.
    if (p < last && (*p == 'e' || *p == 'E' || *p == '.')) return false;
    value = static_cast<double>(w) / kExactPow10[decimals];
    end = p;
    return true;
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
    const char* fastEnd = nullptr;
    if (FastDecimal(first, last, value, fastEnd)) {
        if (consumed) *consumed = static_cast<size_t>(fastEnd - text.data());
        return negative ? -value : value;
    }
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

namespace {

constexpr std::uint64_t kPow5[] = {1ull,
                                   5ull,
                                   25ull,
                                   125ull,
                                   625ull,
                                   3125ull,
                                   15625ull,
                                   78125ull,
                                   390625ull,
                                   1953125ull,
                                   9765625ull,
                                   48828125ull,
                                   244140625ull,
                                   1220703125ull,
                                   6103515625ull,
                                   30517578125ull,
                                   152587890625ull,
                                   762939453125ull,
                                   3814697265625ull};
constexpr int kMaxFastDecimals = 18;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// GCC and Clang on 64-bit targets.
__extension__ typedef unsigned __int128 Uint128;

// Two digits of x < 100.
inline void WritePair(char* out, unsigned x) { std::memcpy(out, kDigitPairs + 2 * x, 2); }

constexpr std::uint64_t kPow10[] = {1ull,
                                               10ull,
                                               100ull,
                                               1000ull,
                                               10000ull,
                                               100000ull,
                                               1000000ull,
                                               10000000ull,
                                               100000000ull,
                                               1000000000ull,
                                               10000000000ull,
                                               100000000000ull,
                                               1000000000000ull,
                                               10000000000000ull,
                                               100000000000000ull,
                                               1000000000000000ull,
                                               10000000000000000ull,
                                               100000000000000000ull,
                                               1000000000000000000ull,
                                               10000000000000000000ull};

// Decimal digits of q, for q above 0.
inline int DigitCount(std::uint64_t q) {
    // Bits to decimal digits (1233/4096 is just above log10(2)), then one
    // comparison to settle the estimate.
    const int bits = 64 - std::countl_zero(q | 1);
    const int guess = (bits * 1233) >> 12;
    return guess + (q >= kPow10[guess] ? 1 : 0);
}

// The text of q / 10^decimals with `decimals` digits after the point (at
// least one before it), preceded by '-' when `negative`: written straight
// to its place from the right, never read back. Returns the length.
inline size_t WriteFixed(char* out, std::uint64_t q, bool negative, int decimals) {
    std::uint64_t whole = q;
    std::uint64_t fraction = 0;
    if (decimals > 0) {
        whole = q / kPow10[decimals];
        fraction = q % kPow10[decimals];
    }
    const int wholeDigits = whole == 0 ? 1 : DigitCount(whole);
    const size_t len = (negative ? 1u : 0u) + static_cast<size_t>(wholeDigits) +
                       (decimals > 0 ? 1u + static_cast<size_t>(decimals) : 0u);
    char* p = out + len;
    int left = decimals;
    for (; left >= 2; left -= 2) {
        p -= 2;
        WritePair(p, static_cast<unsigned>(fraction % 100));
        fraction /= 100;
    }
    if (left == 1) *--p = static_cast<char>('0' + fraction);
    if (decimals > 0) *--p = '.';
    while (whole >= 100) {
        p -= 2;
        WritePair(p, static_cast<unsigned>(whole % 100));
        whole /= 100;
    }
    if (whole >= 10) {
        p -= 2;
        WritePair(p, static_cast<unsigned>(whole));
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    if (negative) *--p = '-';
    return len;
}

template <int kDecimals>
size_t WriteFixed(char* out, std::uint64_t q, bool negative) {
    return WriteFixed(out, q, negative, kDecimals);
}

// "%.*f" of a finite value whose scaled magnitude fits 64 bits, by exact
// integer arithmetic: value = m * 2^e, so value * 10^d = m * 5^d * 2^(e+d),
// rounded to an integer half to even like printf. Writes sign, digits and
// point to `out` (at most 22 characters) and returns the length; 0 when
// the value is outside the fast range (the caller then uses to_chars).
size_t FastFixed(double value, int decimals, char* out) {
    if (decimals < 0 || decimals > kMaxFastDecimals) return 0;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponentField = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (exponentField == 0x7FF) return 0;
    std::uint64_t mantissa = fraction;
    int exponent = -1074;
    if (exponentField != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = exponentField - 1075;
    }
    std::uint64_t q = 0;
    if (mantissa != 0) {
        const Uint128 x = static_cast<Uint128>(mantissa) * kPow5[decimals];   // < 2^96
        const int shift = exponent + decimals;
        if (shift >= 0) {
            if (shift >= 64) return 0;
            const Uint128 y = x << shift;
            if ((y >> shift) != x || (y >> 64) != 0) return 0;
            q = static_cast<std::uint64_t>(y);
        } else if (-shift < 128) {
            const int r = -shift;
            Uint128 whole = x >> r;
            const Uint128 rest = x - (whole << r);
            const Uint128 half = Uint128{1} << (r - 1);
            if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
            if ((whole >> 64) != 0) return 0;
            q = static_cast<std::uint64_t>(whole);
        }
        // else: below half a unit of the last place, rounds to 0
    }
    switch (decimals) {
        // The counts the project files use, with the divisions by 10^d
        // known to the compiler.
        case 1: return WriteFixed<1>(out, q, negative);
        case 6: return WriteFixed<6>(out, q, negative);
        case 15: return WriteFixed<15>(out, q, negative);
        default: return WriteFixed(out, q, negative, decimals);
    }
}

// The general case (any value, any count of decimals).
size_t SlowFixed(double value, int decimals, char* out, size_t size) {
    if (std::isnan(value)) {
        const char* text = std::signbit(value) ? "-nan" : "nan";
        const size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    }
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        const size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return n;
    }
    auto result = std::to_chars(out, out + size, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        out[0] = '0';
        return 1;
    }
    return static_cast<size_t>(result.ptr - out);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

size_t FormatFixedTo(char* out, double value, int decimals) {
    if (decimals < 0) decimals = 0;
    const size_t n = FastFixed(value, decimals, out);
    if (n > 0) return n;
    return SlowFixed(value, decimals, out, kMaxFixedChars);
}

void AppendFixed(std::string& out, double value, int decimals) {
    char buffer[kMaxFixedChars];
    out.append(buffer, FormatFixedTo(buffer, value, decimals));
}
