#pragma once
// Command texts of the Q7_R controller family and the values they carry, as
// pure functions for both ends of the line (the command set and the virtual
// controller).
//
// A variable is an area ("C0", "C1", "C3") and a four-hex-digit address; in a
// command it is written area + address + "00" (bit position), e.g. "C1000300".
// Values travel as eight upper-case hex digits of a 32-bit two's-complement
// integer; decimals are carried as scaled integers.
//
//   read one       "0101" var "0001"          answer data: the value (last 8 chars)
//   write one      "0102" var "0001" value    answer data: none
//   read several   "0104" var var ...         answer data: per item 2 chars + value
//   write several  "0113" var value var value ...
//   operation      "3005" code(2) info(2)
//   model read     "05A0"                     answer data: model text, blank-padded
//   option read    "2001000FE3CE0001"         answer data: ends with 2 hex digits

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnex::q7r {

struct Variable {
    std::string area;   // "C0", "C1", "C3"
    int address = 0;    // 0x0000 .. 0xFFFF
    bool operator==(const Variable& o) const { return area == o.area && address == o.address; }
};

// ---- Variables the tool uses ----
// Process values (C0) and the set point.
inline const Variable kPV{"C0", 0x0000};
inline const Variable kStatus{"C0", 0x0001};
inline const Variable kMV{"C0", 0x0004};            // tenths of a percent
inline const Variable kCommCheck{"C0", 0xFFFE};     // read when going online, answer unused
inline const Variable kSP{"C1", 0x0003};
inline const Variable kSaveHold{"C1", 0x0001};      // cleared around a settings write, then restored
inline const Variable kSaveFlag{"C1", 0x004D};      // cleared at the end of a settings write
// Settings.
inline const Variable kSensorType{"C3", 0x0000};
inline const Variable kTempUnit{"C3", 0x0004};
inline const Variable kSPRampUnit{"C3", 0x001B};
inline const Variable kAlpha{"C3", 0x0028};
inline const Variable kIDTimeUnit{"C3", 0x0091};
inline const Variable kP{"C1", 0x0015};
inline const Variable kI{"C1", 0x0016};
inline const Variable kD{"C1", 0x0017};
inline const Variable kSPRampSet{"C1", 0x0025};
inline const Variable kSPRampFall{"C1", 0x003C};
inline const Variable kMVHigherLimit{"C1", 0x0026};
inline const Variable kMVLowerLimit{"C1", 0x0027};
inline const Variable kPIDOnOff{"C3", 0x0007};
inline const Variable kST{"C3", 0x0009};
inline const Variable kStandardHeatCool{"C3", 0x0008};
inline const Variable kDirectReverse{"C3", 0x000C};
inline const Variable kEV1{"C3", 0x0016};
inline const Variable kEV2{"C3", 0x0017};
inline const Variable kEV3{"C3", 0x0018};
inline const Variable kEV4{"C3", 0x0019};
inline const Variable kEV5{"C3", 0x0085};
inline const Variable kEV6{"C3", 0x0086};
inline const Variable kMVChangeRateLimit{"C1", 0x002C};
inline const Variable kManualResetValue{"C1", 0x001A};
inline const Variable kControlPeriod{"C3", 0x000A};

// Status word bits.
constexpr int kBitHold = 22;          // "0600" and a 4000 ms pause before changes
constexpr int kBitAtRunning = 23;     // auto-tuning in progress
constexpr int kBitWriteEnable = 25;   // write enable is on
constexpr bool StatusBit(std::int32_t status, int bit) {
    return ((static_cast<std::uint32_t>(status) >> bit) & 1u) != 0;
}

// ---- Operation codes (code + related information) ----
constexpr const char* kOpWriteEnableOff = "0000";
constexpr const char* kOpWriteEnableOn = "0001";
constexpr const char* kOpRun = "0100";
constexpr const char* kOpStop = "0101";
constexpr const char* kOpAtCancel = "0300";
constexpr const char* kOpAtExecute = "0301";
constexpr const char* kOpSave = "0500";        // answer awaited up to 5000 ms
constexpr const char* kOpReset = "0600";       // always followed by a 4000 ms pause
constexpr const char* kOpSetupBegin = "0700";
constexpr const char* kOpSetupLevel = "0800";

constexpr const char* kModelReadText = "05A0";
constexpr const char* kOptionReadText = "2001000FE3CE0001";

// ---- Building command texts ----
std::string VariableText(const Variable& v);                 // "C1001500"
std::string HexValue(std::int32_t value);                    // "%08X", two's complement
std::string ReadOneText(const Variable& v);
std::string WriteOneText(const Variable& v, std::int32_t value);
std::string ReadManyText(const std::vector<Variable>& vars);
std::string WriteManyText(const std::vector<std::pair<Variable, std::int32_t>>& items);
std::string OperationText(std::string_view codeAndInfo);     // "3005" + code

// ---- Reading answers (answer text = echo(4) + response code(4) + data) ----
// Exactly eight hex digits (either case) as a two's-complement value.
bool ParseHexValue(std::string_view digits, std::int32_t& value);
// The value of a read-one answer: its last eight characters.
bool ReadOneValue(std::string_view answerText, std::int32_t& value);
// Item i of a read-several answer: eight characters at offset 10 + 10 i.
bool ReadManyValue(std::string_view answerText, int index, std::int32_t& value);
// The model number text: from offset 8, trailing blanks removed.
std::string ModelFromAnswer(std::string_view answerText);
// The option byte: the last two characters as a hex number.
bool OptionFromAnswer(std::string_view answerText, int& value);

// Answer data for the controller's side.
std::string ReadManyAnswerData(const std::vector<Variable>& vars, const std::vector<std::int32_t>& values);

// ---- Value conversions for writing ----
// x10 rounded: v*10 + 0.5, minus 1 for a negative v when `negativeCorrection`,
// truncated toward zero (half away from zero with the correction). Empty when
// the value is not finite or does not fit 32 bits.
std::optional<std::int32_t> Times10Rounded(double v, bool negativeCorrection);
// x100 rounded: v*100 + 0.5 truncated (no negative correction).
std::optional<std::int32_t> Times100Rounded(double v);
// The fraction dropped.
std::optional<std::int32_t> WholeValue(double v);

// ---- Parsing command texts (the controller's side) ----
struct ParsedCommand {
    enum Kind { kReadOne, kWriteOne, kReadMany, kWriteMany, kOperation, kModelRead, kOptionRead };
    Kind kind = kReadOne;
    std::vector<Variable> variables;
    std::vector<std::int32_t> values;   // for writes, one per variable
    std::string operation;              // code + info for kOperation
};
// False for a text that is none of the forms above.
bool ParseCommandText(std::string_view text, ParsedCommand& command);

}  // namespace varnex::q7r
