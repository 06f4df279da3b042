// The settings step against the virtual controller: reading (with the
// check that refuses controllers the tool cannot tune), writing, completing
// the step, and the experiment's set points.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/tuning/StepFixture.h"
#include "tuning/SettingsStep.h"

using namespace varnex;
using namespace varnex::tuning;

namespace {

class SettingsStepTest : public StepTest {
protected:
    emu::CVirtualController& Controller() { return *line->Virtual(); }
};

// Guards against a read that leaves the store without the controller's
// values, the project's model unknown, or an old log file named.
TEST_F(SettingsStepTest, ReadStoresTheControllersSettings) {
    ASSERT_TRUE(Controller().SetVariable(q7r::kP, 62));   // 6.2
    ASSERT_TRUE(Controller().SetVariable(q7r::kI, 88));
    S().SetLogFile("/old/log.csv");
    S().SetModified(false);
    CSettingsStep step;
    step.BeginRead(*line);
    EXPECT_EQ(step.GetProgress(), kProgressDone);   // the work runs inside the query
    const SettingsActionResult& r = step.LastResult();
    ASSERT_TRUE(r.Ok()) << r.code << " " << r.messageId << " " << r.refused;
    EXPECT_EQ(r.model, emu::kDefaultModel);
    EXPECT_EQ(S().GetTC_Type(), emu::kDefaultModel);
    EXPECT_FLOAT_EQ(S().GetP(), 6.2f);
    EXPECT_FLOAT_EQ(S().GetI(), 88.0f);
    EXPECT_EQ(S().GetLogFile(), "");
    EXPECT_TRUE(S().GetModified());
    EXPECT_EQ(line->InProcess()->openPorts, 0);
}

struct ReadRefusal {
    const char* name;
    std::function<void(emu::CVirtualController&)> setUp;
    int message;
};

// Guards against a controller the page refuses leaving its values in the
// store, or a refusal shown with the wrong message.
TEST_F(SettingsStepTest, RefusedControllerStoresNothing) {
    const ReadRefusal cases[] = {
        {"ON/OFF control", [](emu::CVirtualController& c) { c.SetVariable(q7r::kPIDOnOff, 0); }, kMsgUnusableSettings},
        {"analog input", [](emu::CVirtualController& c) { c.SetVariable(q7r::kSensorType, 25); }, kMsgUnusableSettings},
        {"unsupported model", [](emu::CVirtualController& c) { c.SetModel(emu::kUnsupportedModel); },
         kMsgUnsupportedModel},
    };
    for (const ReadRefusal& c : cases) {
        DeleteSettingData();
        S().SetWorkFolder(dir);
        line = nullptr;
        LineOptions options;
        options.kind = LineOptions::Kind::kVirtualController;
        options.virtualTimeStartMs = 0;
        line = CControllerLine::Open(options);
        c.setUp(Controller());
        ASSERT_TRUE(Controller().SetVariable(q7r::kP, 99));
        const SettingsActionResult r = ReadControllerSettings(*line);
        EXPECT_FALSE(r.Ok()) << c.name;
        EXPECT_EQ(r.messageId, c.message) << c.name;
        EXPECT_FLOAT_EQ(S().GetP(), 8.0f) << c.name;   // the default, not the controller's 9.9
        if (c.message == kMsgUnsupportedModel) {
            EXPECT_EQ(S().GetTC_Type(), "") << c.name;
        }
    }
}

// Guards against the write leaving the controller with its old values or
// not naming the controller that was written.
TEST_F(SettingsStepTest, WriteSendsTheStoredSettings) {
    ASSERT_TRUE(S().SetP(12.5f));
    ASSERT_TRUE(S().SetI(300.0f));
    S().SetTC_Type("Q7VR-P99999-999");   // another project's controller: identified afresh
    CSettingsStep step;
    step.BeginWrite(*line);
    EXPECT_EQ(step.GetProgress(), kProgressDone);
    const SettingsActionResult& r = step.LastResult();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.messageId, 0);
    EXPECT_EQ(r.model, emu::kDefaultModel);
    EXPECT_EQ(Controller().Variable(q7r::kP), 125);
    EXPECT_EQ(Controller().Variable(q7r::kI), 300);
    EXPECT_FALSE(Controller().Snapshot().writeEnabled);
}

// Guards against the logging page opening, or the logging PID changing,
// when Set.csv could not be written.
TEST_F(SettingsStepTest, CompleteSavesThenCopiesThePidAndOpensTheLoggingPage) {
    ASSERT_TRUE(S().SetP(6.2f));
    BreakWorkFolder();
    SettingsCompleteResult c = CompleteSettingsStep(gate);
    EXPECT_FALSE(c.saved);
    EXPECT_EQ(c.messageId, kMsgSaveFailed);
    EXPECT_EQ(gate.HighestPage(), 0);
    EXPECT_EQ(S().GetLogP(), 0.0);

    S().SetWorkFolder(dir);
    c = CompleteSettingsStep(gate);
    EXPECT_TRUE(c.saved);
    EXPECT_EQ(c.messageId, 0);
    EXPECT_TRUE(Exists("Set.csv"));
    EXPECT_DOUBLE_EQ(S().GetLogP(), 6.2f);
    EXPECT_EQ(gate.HighestPage(), 1);
}

// Guards against a set point the controller cannot take (outside the input
// range, or finer than it carries) reaching it.
TEST(SetPointRefusalTest, RangeAndResolutionOfTheInputType) {
    struct Case {
        double value;
        int type;
        int unit;
        const char* expected;   // part of the refusal, "" for accepted
    };
    const Case cases[] = {
        {150.0, 5, 0, ""},
        {1300.0, 5, 0, ""},
        {1500.0, 5, 0, "lies outside -200..1300 degC"},
        {150.5, 5, 0, "a whole number"},
        {50.5, 6, 0, ""},
        {50.55, 6, 0, "at most one decimal place"},
    };
    for (const Case& c : cases) {
        const std::string why = SetPointRefusal("the start set point", c.value, c.type, c.unit);
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(why, "") << c.value;
        } else {
            EXPECT_NE(why.find(c.expected), std::string::npos) << c.value << ": " << why;
            EXPECT_EQ(why.rfind("the start set point", 0), 0u) << why;
        }
    }
}

}  // namespace
