/*
 * Checks how ApplySettingsText loads a settings text into a virtual controller, comparing the raw
 * integers the controller then holds with the decimal values in the text. The accepted texts cover
 * scaling, time units and separators. The refused ones show that a single bad line keeps the whole
 * text from being applied. No serial line is involved: each test works directly on the fixture's
 * own controller.
 */
#include <gtest/gtest.h>

#include <string>

#include "comm/emulator/SettingsText.h"

using namespace varnex;
using namespace varnex::emu;

namespace {

class SettingsText : public ::testing::Test {
protected:
    CManualClock clock;
    // Built from clock, so clock has to stay declared above it: members are initialised in
    // declaration order.
    CVirtualController c{clock};
    // Dereferences the lookup without a check, so pass only variables the controller has.
    std::int32_t Raw(const q7r::Variable& v) { return *c.Variable(v); }
};

// Guards against read-settings output not being accepted back, or values scaled wrongly on the way in.
TEST_F(SettingsText, TakesReadSettingsOutputWithItsUnits) {
    const std::string text =
        "model                  Q7XR-T1234567-ABC\n"
        "Sensor_Type            6\n"
        "Temp_Unit              0\n"
        "ID_TIME_UNIT           1\n"
        "P                      12.3\n"
        "I                      88.5\n"
        "D                      15\n"
        "Alpha                  0.4\n"
        "MV_Higher_Limit        80\n"
        "MV_Lower_Limit         2.5\n"
        "SP_Ramp_Set            15\n"
        "SP_Ramp_Fall           -1\n"
        "SP_Ramp_Unit           2\n"
        "Standard_HeatCool      0\n"
        "PID_OnOff              1\n"
        "ST                     0\n"
        "Direct_Reverse         0\n"
        "EV1                    0\n"
        "EV2                    3\n"
        "MV_Change_Rate_Limit   1.5\n"
        "Manual_Reset_Value     40\n"
        "Control_Period         2\n"
        "EventInput1_Fitted     1\n"
        "EventInput2_Fitted     0\n"
        "# the set point, in tenths on the line for this input type\n"
        "SP=120.5\n"
        "\n";
    std::string error;
    ASSERT_TRUE(ApplySettingsText(c, text, error)) << error;
    EXPECT_EQ(c.Model(), "Q7XR-T1234567-ABC");
    EXPECT_EQ(Raw(q7r::kSensorType), 6);
    EXPECT_EQ(Raw(q7r::kIDTimeUnit), 1);
    EXPECT_EQ(Raw(q7r::kP), 123);
    EXPECT_EQ(Raw(q7r::kI), 885);   // tenths of seconds with ID_TIME_UNIT 1
    EXPECT_EQ(Raw(q7r::kD), 150);
    EXPECT_EQ(Raw(q7r::kAlpha), 40);
    EXPECT_EQ(Raw(q7r::kMVHigherLimit), 800);
    EXPECT_EQ(Raw(q7r::kMVLowerLimit), 25);
    // Ramp values go in unscaled, so 15 stays 15, whereas the set point 120.5 below becomes 1205.
    EXPECT_EQ(Raw(q7r::kSPRampSet), 15);
    EXPECT_EQ(Raw(q7r::kSPRampFall), -1);
    EXPECT_EQ(Raw(q7r::kSPRampUnit), 2);
    EXPECT_EQ(Raw(q7r::kEV2), 3);
    EXPECT_EQ(Raw(q7r::kMVChangeRateLimit), 15);
    EXPECT_EQ(Raw(q7r::kManualResetValue), 400);
    EXPECT_EQ(Raw(q7r::kControlPeriod), 2);
    // The fitted event input shows up in the option value, not in a variable read through Raw.
    EXPECT_EQ(c.Option(), 1);
    EXPECT_EQ(Raw(q7r::kSP), 1205);
    // Set-up is not a change over the line: no restart pending.
    EXPECT_FALSE(c.Snapshot().restartPending);
}

struct BadCase {
    const char* name;
    const char* text;
};

// Guards against a bad settings file half applied, or accepted with a value the controller cannot hold.
TEST_F(SettingsText, RefusesBadFilesAndAppliesNothing) {
    // Most cases start with a valid "P 12", which would leave P at 120 if lines took effect as
    // they were read. In the crossed limits case 20 and 30 are each acceptable alone, and only the
    // pair is wrong. The \x03 escape ends before R because R is no hex digit.
    const BadCase cases[] = {
        {"unknown name", "P 12\nQ 3\n"},
        {"given twice", "P 12\nP 13\n"},
        {"not a number", "P 12\nI abc\n"},
        {"trailing text", "P 12x\n"},
        {"too many decimals", "P 12.34\n"},
        {"out of range", "P 12\nMV_Higher_Limit 101\n"},
        {"MV limits crossed", "P 12\nMV_Higher_Limit 20\nMV_Lower_Limit 30\n"},
        {"no value", "P 12\nD\n"},
        {"event input value", "P 12\nEventInput2_Fitted 1\n"},
        {"SP out of the input range", "P 12\nSP 2000\n"},
        {"model with a control character", "P 12\nmodel Q7\x03R-P\n"},
    };
    for (const BadCase& k : cases) {
        std::string error;
        EXPECT_FALSE(ApplySettingsText(c, k.text, error)) << k.name;
        EXPECT_NE(error.find("line"), std::string::npos) << k.name << ": " << error;
        // 80 is the factory P of 8.0 in tenths. All cases share one controller, so a value that
        // slipped in would also fail the cases after it.
        EXPECT_EQ(Raw(q7r::kP), 80) << k.name;
        EXPECT_EQ(c.Model(), kDefaultModel) << k.name;
    }
}

// Guards against the other separators the help promises being refused.
TEST_F(SettingsText, AcceptsEqualsAndCommaSeparators) {
    std::string error;
    ASSERT_TRUE(ApplySettingsText(c, "P=9.5\r\nI,120\r\n  D = 20 \n", error)) << error;
    EXPECT_EQ(Raw(q7r::kP), 95);
    EXPECT_EQ(Raw(q7r::kI), 120);
    EXPECT_EQ(Raw(q7r::kD), 20);
}

}  // namespace
