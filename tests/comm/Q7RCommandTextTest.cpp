/*
 * Checks the pure text layer of the controller protocol, with no port or clock involved. The tests
 * follow a value in both directions: numbers are rounded to whole 32-bit values, written as hex
 * digits into command texts, and read back out of answers by offset. The last test closes the loop
 * by feeding built commands to the parser used for the controller side. The tests share no state,
 * so each can run alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "comm/Q7RCommandText.h"

using namespace varnex::q7r;

namespace {

// Guards against wrong command layouts (area, address, bit "00", element count "0001").
TEST(Q7RCommandText, CommandTextsHaveTheControllerLayout) {
    EXPECT_EQ(ReadOneText(kStatus), "0101C00001000001");
    EXPECT_EQ(ReadOneText(kCommCheck), "0101C0FFFE000001");
    EXPECT_EQ(WriteOneText(kSaveHold, 2), "0102C1000100000100000002");
    EXPECT_EQ(WriteOneText(kSaveFlag, 0), "0102C1004D00000100000000");
    // The multi-variable forms carry no element count: each variable takes eight characters, such
    // as C1001500, and a write puts its eight-digit value directly after it.
    EXPECT_EQ(ReadManyText({kP, kI, kD}), "0104C1001500C1001600C1001700");
    EXPECT_EQ(WriteManyText({{kPIDOnOff, 1}, {kST, 0}}), "0113C300070000000001C300090000000000");
    EXPECT_EQ(OperationText(kOpRun), "30050100");
    EXPECT_EQ(VariableText(kEV5), "C3008500");
}

// Guards against sign or width errors in the eight-digit two's-complement values.
TEST(Q7RCommandText, ValuesAreEightUpperCaseHexDigitsTwosComplement) {
    EXPECT_EQ(HexValue(233), "000000E9");
    EXPECT_EQ(HexValue(-1), "FFFFFFFF");
    // 200 is C8 hex, so -200 is 2^32 - 200 = FFFFFF38.
    EXPECT_EQ(HexValue(-200), "FFFFFF38");
    std::int32_t v = 0;
    ASSERT_TRUE(ParseHexValue("FFFFFF38", v));
    EXPECT_EQ(v, -200);
    // Parsing takes lower-case digits too, although HexValue writes upper case.
    ASSERT_TRUE(ParseHexValue("000003e8", v));
    EXPECT_EQ(v, 1000);
    ASSERT_TRUE(ParseHexValue("80000000", v));
    EXPECT_EQ(v, std::numeric_limits<std::int32_t>::min());
    EXPECT_FALSE(ParseHexValue("0000E9", v));
    // This text and the next have eight characters, so checking the length alone would let them
    // through.
    EXPECT_FALSE(ParseHexValue("0000 0E9", v));
    EXPECT_FALSE(ParseHexValue("0x0000E9", v));
}

struct ConversionCase {
    const char* name;
    double value;
    // With the correction -0.1 becomes -1; without it the same value ends as 0.
    bool negativeCorrection;
    std::int32_t expected;
};

// Guards against rounding toward zero for negatives or correcting values that must not be.
TEST(Q7RCommandText, Times10RoundingFollowsTheControllerRule) {
    const ConversionCase cases[] = {
        {"I 23.3 in tenths", 23.3f, false, 233},
        {"P 8.0", 8.0f, false, 80},
        {"ramp fall -0.1", -0.1f, true, -1},
        {"-0.15 rounds away from zero", -0.15, true, -2},
        {"-0.14 rounds toward zero", -0.14, true, -1},
        {"-0.04 is zero", -0.04, true, 0},
        {"0.05 rounds up", 0.05, true, 1},
        {"MV 100.0", 100.0f, true, 1000},
        {"no correction for a negative without it", -0.1, false, 0},
    };
    for (const ConversionCase& c : cases) {
        const auto got = Times10Rounded(c.value, c.negativeCorrection);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(*got, c.expected) << c.name;
    }
    // 0.65f is slightly below 0.65, so cutting off the product would give 64 instead of 65.
    EXPECT_EQ(Times100Rounded(0.65f).value(), 65);
    EXPECT_EQ(Times100Rounded(1.0f).value(), 100);
    EXPECT_EQ(WholeValue(233.0f).value(), 233);
    EXPECT_EQ(WholeValue(-1.0f).value(), -1);
    EXPECT_EQ(WholeValue(25.9).value(), 25);
    // The fraction is cut toward zero; rounding down would give -26.
    EXPECT_EQ(WholeValue(-25.9).value(), -25);
}

// Guards against undefined conversions of values that cannot travel in 32 bits.
TEST(Q7RCommandText, UncarriableValuesAreRefused) {
    EXPECT_FALSE(Times10Rounded(std::nan(""), true));
    // Ten times 1e12 is far beyond the 32-bit maximum of 2147483647, so the result comes back
    // empty.
    EXPECT_FALSE(Times10Rounded(1e12, true));
    EXPECT_FALSE(Times100Rounded(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(WholeValue(-3e9));
}

// Guards against reading values from the wrong offsets of an answer.
TEST(Q7RCommandText, AnswerValuesAreTakenFromTheirOffsets) {
    std::int32_t v = 0;
    ASSERT_TRUE(ReadOneValue("01010000FFFFFF38", v));
    EXPECT_EQ(v, -200);
    EXPECT_FALSE(ReadOneValue("01010000", v));   // no data
    // Values start after the eight-character header, and the index follows the order of the
    // requested variables.
    const std::string many = "01040000" + ReadManyAnswerData({kP, kI}, {80, 233});
    ASSERT_TRUE(ReadManyValue(many, 0, v));
    EXPECT_EQ(v, 80);
    ASSERT_TRUE(ReadManyValue(many, 1, v));
    EXPECT_EQ(v, 233);
    EXPECT_FALSE(ReadManyValue(many, 2, v));   // past the end
    // The model text also starts after eight characters, and its trailing blanks are dropped.
    EXPECT_EQ(ModelFromAnswer("05A00000Q7AR-P12345-ABC    "), "Q7AR-P12345-ABC");
    EXPECT_EQ(ModelFromAnswer("05A00000"), "");
    int option = 0;
    ASSERT_TRUE(OptionFromAnswer("2001000000000003", option));
    EXPECT_EQ(option, 3);
    EXPECT_FALSE(OptionFromAnswer("20010000", option));
}

// Guards against the controller side misreading the commands the tool sends.
TEST(Q7RCommandText, CommandTextsParseBack) {
    // One object serves all the parses, so leftovers would show: the four-variable read would
    // count six if the earlier two stayed.
    ParsedCommand c;
    ASSERT_TRUE(ParseCommandText(WriteManyText({{kSPRampFall, -1}, {kAlpha, 65}}), c));
    EXPECT_EQ(c.kind, ParsedCommand::kWriteMany);
    ASSERT_EQ(c.variables.size(), 2u);
    EXPECT_EQ(c.variables[0], kSPRampFall);
    EXPECT_EQ(c.values[0], -1);
    EXPECT_EQ(c.values[1], 65);
    ASSERT_TRUE(ParseCommandText(ReadManyText({kStatus, kPV, kSP, kMV}), c));
    EXPECT_EQ(c.kind, ParsedCommand::kReadMany);
    EXPECT_EQ(c.variables.size(), 4u);
    ASSERT_TRUE(ParseCommandText(WriteOneText(kSP, 253), c));
    EXPECT_EQ(c.kind, ParsedCommand::kWriteOne);
    EXPECT_EQ(c.values[0], 253);
    ASSERT_TRUE(ParseCommandText("30050600", c));
    EXPECT_EQ(c.kind, ParsedCommand::kOperation);
    EXPECT_EQ(c.operation, "0600");
    ASSERT_TRUE(ParseCommandText(kModelReadText, c));
    EXPECT_EQ(c.kind, ParsedCommand::kModelRead);
    ASSERT_TRUE(ParseCommandText(kOptionReadText, c));
    EXPECT_EQ(c.kind, ParsedCommand::kOptionRead);
    // Among these are a bare command code, a variable cut before its bit digits and an operation
    // with two of its four digits.
    for (const char* bad : {"", "0101", "0101C9000000000001", "0104C10015", "300501", "9999"})
        EXPECT_FALSE(ParseCommandText(bad, c)) << bad;
}

}  // namespace
