/*
 * Reads a settings text of NAME VALUE lines and sets the virtual controller from it. The text is
 * first collected into a map by name, which catches unknown, repeated and empty entries before a
 * controller is touched. Apply then walks a fixed order, not the order of the text, and scales
 * each number to the raw integer the controller holds. It runs on a scratch controller and then on
 * the real one, stopping at the first error.
 */
#include "comm/emulator/SettingsText.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "store/NumberFormat.h"
#include "store/ValueTable.h"

namespace varnex::emu {

namespace {

// How a value of the file becomes the raw value on the line.
enum class Scale { kWhole, kTenths, kHundredths, kIdTime, kSetPoint };

// One setting the text may name: its key, the controller variable it sets and the rule for its
// factor.
struct Field {
    const char* name;
    const q7r::Variable* var;
    Scale scale;
};

// In applying order: the input type, unit and time unit come before the
// values whose scaling depends on them; the SP comes last.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {"Sensor_Type", &q7r::kSensorType, Scale::kWhole},
        {"Temp_Unit", &q7r::kTempUnit, Scale::kWhole},
        {"ID_TIME_UNIT", &q7r::kIDTimeUnit, Scale::kWhole},
        {"P", &q7r::kP, Scale::kTenths},
        {"I", &q7r::kI, Scale::kIdTime},
        {"D", &q7r::kD, Scale::kIdTime},
        {"Alpha", &q7r::kAlpha, Scale::kHundredths},
        {"MV_Higher_Limit", &q7r::kMVHigherLimit, Scale::kTenths},
        {"MV_Lower_Limit", &q7r::kMVLowerLimit, Scale::kTenths},
        {"SP_Ramp_Set", &q7r::kSPRampSet, Scale::kWhole},
        {"SP_Ramp_Fall", &q7r::kSPRampFall, Scale::kWhole},
        {"SP_Ramp_Unit", &q7r::kSPRampUnit, Scale::kWhole},
        {"Standard_HeatCool", &q7r::kStandardHeatCool, Scale::kWhole},
        {"PID_OnOff", &q7r::kPIDOnOff, Scale::kWhole},
        {"ST", &q7r::kST, Scale::kWhole},
        {"Direct_Reverse", &q7r::kDirectReverse, Scale::kWhole},
        {"EV1", &q7r::kEV1, Scale::kWhole},
        {"EV2", &q7r::kEV2, Scale::kWhole},
        {"EV3", &q7r::kEV3, Scale::kWhole},
        {"EV4", &q7r::kEV4, Scale::kWhole},
        {"EV5", &q7r::kEV5, Scale::kWhole},
        {"EV6", &q7r::kEV6, Scale::kWhole},
        {"MV_Change_Rate_Limit", &q7r::kMVChangeRateLimit, Scale::kTenths},
        {"Manual_Reset_Value", &q7r::kManualResetValue, Scale::kTenths},
        {"Control_Period", &q7r::kControlPeriod, Scale::kWhole},
        {"SP", &q7r::kSP, Scale::kSetPoint},
    };
    return fields;
}

struct Line {
    int number = 0;
    std::string value;
};

// Carriage returns count as blanks, so text with CRLF line ends parses the same. The result still
// points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be consumed, so "8.0x" fails, as do an empty text and infinities.
bool StrictNumber(const std::string& text, double& value) {
    size_t used = 0;
    value = ParseDouble(text, &used);
    return !text.empty() && used == text.size() && std::isfinite(value);
}

// value * factor as a whole number; empty when it has more decimals.
std::optional<std::int32_t> Scaled(double value, double factor) {
    const double x = value * factor;
    const double r = std::round(x);
    // The tolerance absorbs binary rounding: 8.1 in tenths gives 81, while 8.15 gives 81.5 and is
    // refused. The bound of 2.0e9 keeps the cast within 32 bits.
    if (std::fabs(x - r) > 1e-6 * std::max(1.0, std::fabs(x)) || std::fabs(r) > 2.0e9) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Stops at the first refused setting and leaves the earlier ones set, which is why the caller
// tries a scratch controller first.
bool Apply(CVirtualController& c, const std::map<std::string, Line>& lines, std::string& error) {
    auto lineText = [](const std::string& name, const Line& l) {
        return "line " + std::to_string(l.number) + " (" + name + ")";
    };
    auto number = [&](const std::string& name, double& v) -> bool {
        const Line& l = lines.at(name);
        if (!StrictNumber(l.value, v)) {
            error = lineText(name, l) + ": not a number: \"" + l.value + "\"";
            return false;
        }
        return true;
    };
    if (auto m = lines.find("model"); m != lines.end()) {
        for (char ch : m->second.value) {
            // Bytes from 0x80 up fail one of the two tests whether char is signed (negative) or
            // unsigned.
            if (ch < 0x20 || ch > 0x7E) {
                error = lineText("model", m->second) + ": the model text must be printable ASCII";
                return false;
            }
        }
        c.SetModel(m->second.value);
    }
    for (const char* name : {"EventInput1_Fitted", "EventInput2_Fitted"}) {
        auto it = lines.find(name);
        if (it == lines.end()) continue;
        double v = 0;
        if (!number(name, v)) return false;
        // Character 10 is the digit in the name. Input 1 uses bit value 1 and input 2 bit value 2,
        // so the second takes 0 or 2, not 1.
        const int bit = name[10] == '1' ? 1 : 2;
        if (v != 0 && v != bit) {
            error = lineText(name, it->second) + ": must be 0 or " + std::to_string(bit);
            return false;
        }
        // Changes this input's bit and keeps the rest of the option value.
        c.SetOption(v != 0 ? (c.Option() | bit) : (c.Option() & ~bit));
    }
    for (const Field& f : Fields()) {
        auto it = lines.find(f.name);
        if (it == lines.end()) continue;
        double v = 0;
        if (!number(f.name, v)) return false;
        double factor = 1.0;
        switch (f.scale) {
            case Scale::kWhole: factor = 1.0; break;
            case Scale::kTenths: factor = 10.0; break;
            case Scale::kHundredths: factor = 100.0; break;
            // The unit is read back from the controller, so one given in the text already counts,
            // and otherwise the one in force does. I 88 is set as 88, or as 880 with a nonzero
            // unit.
            case Scale::kIdTime: factor = c.Variable(q7r::kIDTimeUnit).value_or(0) != 0 ? 10.0 : 1.0; break;
            case Scale::kSetPoint:
                // An SP of 150 becomes 1500 for a decimal sensor type and 150 otherwise; 150.5
                // passes this scaling only with a decimal type.
                factor = IsDecimalType(c.Variable(q7r::kSensorType).value_or(0)) ? 10.0 : 1.0;
                break;
        }
        const auto raw = Scaled(v, factor);
        if (!raw) {
            error = lineText(f.name, it->second) + ": more decimals than the controller holds: " + it->second.value;
            return false;
        }
        std::string why;
        if (!c.SetVariable(*f.var, *raw, &why)) {
            error = lineText(f.name, it->second) + ": " + it->second.value + " refused (" + why + ")";
            return false;
        }
    }
    // Compared only after all fields are in, since either limit may come from the text or from the
    // controller. Equal limits are refused too.
    if (c.Variable(q7r::kMVLowerLimit).value_or(0) >= c.Variable(q7r::kMVHigherLimit).value_or(0)) {
        const char* name = lines.count("MV_Lower_Limit") != 0 ? "MV_Lower_Limit" : "MV_Higher_Limit";
        const auto it = lines.find(name);
        // With neither limit in the text there is no line to name.
        error = (it != lines.end() ? lineText(name, it->second) + ": " : std::string()) +
                "MV_Lower_Limit must lie below MV_Higher_Limit";
        return false;
    }
    return true;
}

}  // namespace

bool ApplySettingsText(CVirtualController& controller, std::string_view text, std::string& error) {
    std::map<std::string, Line> lines;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Blank and comment lines count too, so the numbers match the text as an editor shows it.
        ++number;
        if (raw.empty() || raw.front() == '#') continue;
        const size_t sep = raw.find_first_of(" \t=,");
        if (sep == std::string_view::npos) {
            error = "line " + std::to_string(number) + ": expected NAME VALUE";
            return false;
        }
        const std::string name(raw.substr(0, sep));
        std::string_view rest = raw.substr(sep);
        rest = Trim(rest);
        // One = or comma may stand between blanks: "P = 8.0" leaves "= 8.0" and then "8.0".
        if (!rest.empty() && (rest.front() == '=' || rest.front() == ',')) rest = Trim(rest.substr(1));
        bool known = name == "model" || name == "EventInput1_Fitted" || name == "EventInput2_Fitted";
        for (const Field& f : Fields()) known = known || name == f.name;
        if (!known) {
            error = "line " + std::to_string(number) + ": unknown setting \"" + name + "\"";
            return false;
        }
        // A second entry would replace the first in the map unnoticed.
        if (lines.count(name) != 0) {
            error = "line " + std::to_string(number) + ": \"" + name + "\" given twice";
            return false;
        }
        if (rest.empty()) {
            error = "line " + std::to_string(number) + ": \"" + name + "\" has no value";
            return false;
        }
        lines[name] = Line{number, std::string(rest)};
    }
    // Tried on a fresh controller first, so a refused line changes nothing.
    CManualClock scratchClock;
    CVirtualController scratch(scratchClock);
    if (!Apply(scratch, lines, error)) return false;
    return Apply(controller, lines, error);
}

}  // namespace varnex::emu
