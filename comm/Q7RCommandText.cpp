/*
 * Turns variables and integers into command texts, and takes answers and commands apart again,
 * without keeping state. The builders are composed from VariableText and HexValue, and the parsers
 * go back through ParseHex, so both directions share one fixed-width layout. Malformed text is
 * reported by false or an empty string, and a number that cannot be carried by an empty optional.
 */
#include "comm/Q7RCommandText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace varnex::q7r {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Eight digits fill the 32 bits exactly, so the length limit keeps the shift from losing any.
// `value` is written only on success.
bool ParseHex(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

// The range is tested after truncation, so 2147483647.9 still passes as 2147483647. The tests must
// precede the cast, which is undefined for NaN, infinity or a number out of range.
std::optional<std::int32_t> ToInt32(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double t = std::trunc(x);
    if (t < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        t > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(t);
}

// Reads "AAHHHH00" (area, address, bit position "00") at `pos`.
bool ParseVariable(std::string_view text, size_t pos, Variable& v) {
    // This check comes first because substr throws when its position lies past the end. `v` stays
    // untouched until every part has been accepted.
    if (pos + 8 > text.size()) return false;
    const std::string_view area = text.substr(pos, 2);
    if (area != "C0" && area != "C1" && area != "C3") return false;
    std::uint32_t address = 0;
    if (!ParseHex(text.substr(pos + 2, 4), address)) return false;
    if (text.substr(pos + 6, 2) != "00") return false;
    v.area = std::string(area);
    v.address = static_cast<int>(address);
    return true;
}

}  // namespace

// The mask keeps the address at four digits whatever the int holds: 0x10003 is written as 0003. A
// longer field would shift everything behind it.
std::string VariableText(const Variable& v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v.address) & 0xFFFFu);
    return v.area + buf + "00";
}

// The unsigned cast gives negative values their two's-complement digits: 250 becomes 000000FA and
// -1 becomes FFFFFFFF.
std::string HexValue(std::int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

std::string ReadOneText(const Variable& v) { return "0101" + VariableText(v) + "0001"; }

std::string WriteOneText(const Variable& v, std::int32_t value) {
    return "0102" + VariableText(v) + "0001" + HexValue(value);
}

std::string ReadManyText(const std::vector<Variable>& vars) {
    std::string text = "0104";
    for (const Variable& v : vars) text += VariableText(v);
    return text;
}

// Each item takes 16 characters, the stride ParseCommandText relies on: C1 address 3 with value
// 250 gives "0113C1000300000000FA".
std::string WriteManyText(const std::vector<std::pair<Variable, std::int32_t>>& items) {
    std::string text = "0113";
    for (const auto& [v, value] : items) text += VariableText(v) + HexValue(value);
    return text;
}

std::string OperationText(std::string_view codeAndInfo) { return "3005" + std::string(codeAndInfo); }

// Shorter numbers are refused rather than padded, since fields have a fixed width. FFFFFFF6 reads
// as -10.
bool ParseHexValue(std::string_view digits, std::int32_t& value) {
    std::uint32_t u = 0;
    if (digits.size() != 8 || !ParseHex(digits, u)) return false;
    value = static_cast<std::int32_t>(u);
    return true;
}

bool ReadOneValue(std::string_view answerText, std::int32_t& value) {
    // The data part starts at offset 8; the value must lie within it.
    if (answerText.size() < 16) return false;
    return ParseHexValue(answerText.substr(answerText.size() - 8), value);
}

bool ReadManyValue(std::string_view answerText, int index, std::int32_t& value) {
    if (index < 0) return false;
    // Echo and response code take 8 characters and each item puts 2 more before its value, hence
    // 10. Item 1 starts at offset 20 and needs a text of at least 28 characters.
    const size_t offset = 10 + 10 * static_cast<size_t>(index);
    if (offset + 8 > answerText.size()) return false;
    return ParseHexValue(answerText.substr(offset, 8), value);
}

std::string ModelFromAnswer(std::string_view answerText) {
    // An answer without data gives "", and so does one whose data is all blanks.
    if (answerText.size() <= 8) return {};
    std::string model(answerText.substr(8));
    while (!model.empty() && (model.back() == ' ' || model.back() == '\t' || model.back() == '\r' ||
                              model.back() == '\n' || model.back() == '\0'))
        model.pop_back();
    return model;
}

bool OptionFromAnswer(std::string_view answerText, int& value) {
    if (answerText.size() < 10) return false;   // at least two data characters
    std::uint32_t u = 0;
    if (!ParseHex(answerText.substr(answerText.size() - 2), u)) return false;
    value = static_cast<int>(u);
    return true;
}

// The area fills the two characters that ReadManyValue skips before each value. Pairing stops at
// the end of the shorter list.
std::string ReadManyAnswerData(const std::vector<Variable>& vars, const std::vector<std::int32_t>& values) {
    std::string data;
    for (size_t i = 0; i < vars.size() && i < values.size(); ++i) data += vars[i].area + HexValue(values[i]);
    return data;
}

// With the correction, -1.26 goes to -12.6, -12.1, then -13.1 and truncates to -13; without it the
// result is -12. Positive values come out the same either way: 1.26 gives 13.
std::optional<std::int32_t> Times10Rounded(double v, bool negativeCorrection) {
    double x = v * 10.0 + 0.5;
    if (negativeCorrection && v < 0.0) x -= 1.0;
    return ToInt32(x);
}

std::optional<std::int32_t> Times100Rounded(double v) { return ToInt32(v * 100.0 + 0.5); }

std::optional<std::int32_t> WholeValue(double v) { return ToInt32(v); }

// The two fixed texts are compared whole first; otherwise the first four characters choose the
// form, and the rest must have exactly the length that form requires.
bool ParseCommandText(std::string_view text, ParsedCommand& command) {
    // Clearing first keeps a reused struct from carrying old items over. Items parsed before a bad
    // one can remain after a false return, so the contents count only when the result is true.
    command = ParsedCommand{};
    if (text == kModelReadText) {
        command.kind = ParsedCommand::kModelRead;
        return true;
    }
    if (text == kOptionReadText) {
        command.kind = ParsedCommand::kOptionRead;
        return true;
    }
    if (text.size() < 4) return false;
    const std::string_view head = text.substr(0, 4);
    const std::string_view rest = text.substr(4);
    // Any four hex digits are accepted here and kept as text; whether the code is a known
    // operation is left to the caller.
    if (head == "3005") {
        if (rest.size() != 4) return false;
        std::uint32_t unused = 0;
        if (!ParseHex(rest, unused)) return false;
        command.kind = ParsedCommand::kOperation;
        command.operation = std::string(rest);
        return true;
    }
    if (head == "0101" || head == "0102") {
        Variable v;
        // The order matters: a successful ParseVariable proves that 8 characters exist, so the
        // substr at offset 8 cannot throw.
        if (!ParseVariable(rest, 0, v) || rest.substr(8, 4) != "0001") return false;
        command.variables.push_back(v);
        if (head == "0101") {
            if (rest.size() != 12) return false;
            command.kind = ParsedCommand::kReadOne;
            return true;
        }
        std::int32_t value = 0;
        // 20 characters are the variable (8), the "0001" (4) and the value (8); the read form
        // above ends after the first 12.
        if (rest.size() != 20 || !ParseHexValue(rest.substr(12, 8), value)) return false;
        command.kind = ParsedCommand::kWriteOne;
        command.values.push_back(value);
        return true;
    }
    if (head == "0104") {
        // The empty case needs its own test because 0 % 8 is 0 and would pass as a command with no
        // variables.
        if (rest.empty() || rest.size() % 8 != 0) return false;
        for (size_t pos = 0; pos < rest.size(); pos += 8) {
            Variable v;
            if (!ParseVariable(rest, pos, v)) return false;
            command.variables.push_back(v);
        }
        command.kind = ParsedCommand::kReadMany;
        return true;
    }
    if (head == "0113") {
        // Variable and value are pushed together below, so both lists stay the same length and
        // match by index.
        if (rest.empty() || rest.size() % 16 != 0) return false;
        for (size_t pos = 0; pos < rest.size(); pos += 16) {
            Variable v;
            std::int32_t value = 0;
            if (!ParseVariable(rest, pos, v) || !ParseHexValue(rest.substr(pos + 8, 8), value)) return false;
            command.variables.push_back(v);
            command.values.push_back(value);
        }
        command.kind = ParsedCommand::kWriteMany;
        return true;
    }
    return false;
}

}  // namespace varnex::q7r
