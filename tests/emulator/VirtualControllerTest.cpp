#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "comm/Frame.h"
#include "comm/Q7RCommandText.h"
#include "comm/emulator/VirtualController.h"

using namespace varnex;
using namespace varnex::emu;

namespace {

// A controller with a manual process clock; requests go through whole frames.
class VirtualControllerTest : public ::testing::Test {
protected:
    CManualClock clock;
    CVirtualController c{clock};

    // The answer frame to a request frame given as bytes.
    std::string FrameBytes(std::string request) {
        frame::RequestFrame r;
        const frame::RequestParse parsed = frame::TakeRequestFrame(request, r);
        return c.AnswerFrame(parsed, r);
    }
    std::string Frame(const std::string& text) { return FrameBytes(frame::BuildRequestFrame(text)); }
    // The answer text of an exchange that must succeed as the tool checks it.
    std::string Text(const std::string& text) {
        const frame::AnswerCheck check = frame::CheckAnswer(Frame(text));
        EXPECT_EQ(check.code, 0) << text << " end " << check.endCode << " response " << check.responseCode;
        return check.answerText;
    }
    std::int32_t Read(const q7r::Variable& v) {
        std::int32_t value = 0;
        EXPECT_TRUE(q7r::ReadOneValue(Text(q7r::ReadOneText(v)), value)) << q7r::VariableText(v);
        return value;
    }
    void Op(const char* op) { Text(q7r::OperationText(op)); }
    void Write(const q7r::Variable& v, std::int32_t raw) { Text(q7r::WriteOneText(v, raw)); }
    bool Status(int bit) { return q7r::StatusBit(Read(q7r::kStatus), bit); }
    void Advance(double seconds) { clock.Advance(static_cast<std::int64_t>(seconds * 1000.0)); }
    // Runs for at most `limitS` seconds in steps of `stepS` until bit 23 clears.
    double AdvanceWhileAt(double stepS, double limitS) {
        double t = 0.0;
        while (Status(q7r::kBitAtRunning) && t < limitS) {
            Advance(stepS);
            t += stepS;
        }
        return t;
    }
};

struct LayoutCase {
    const char* name;
    std::string text;
    std::string data;
};

// Guards against an answer layout the tool cannot take: header, end code, echo, response code, data, ETX, BCC.
TEST_F(VirtualControllerTest, AnswersEveryCommandFormInTheFrameLayout) {
    std::string model = kDefaultModel;
    model.resize(30, ' ');
    const LayoutCase cases[] = {
        {"write enable on", q7r::OperationText(q7r::kOpWriteEnableOn), ""},
        {"read one", q7r::ReadOneText(q7r::kP), "00000050"},
        {"read several", q7r::ReadManyText({q7r::kP, q7r::kI, q7r::kSPRampFall}),
         "C100000050C1000000E9C1FFFFFFFF"},
        {"write one", q7r::WriteOneText(q7r::kP, 0x64), ""},
        {"write several", q7r::WriteManyText({{q7r::kI, 90}, {q7r::kD, 30}}), ""},
        {"read back", q7r::ReadManyText({q7r::kP, q7r::kI, q7r::kD}), "C100000064C10000005AC10000001E"},
        {"operation", q7r::OperationText(q7r::kOpRun), ""},
        {"model read", q7r::kModelReadText, model},
        {"option read", q7r::kOptionReadText, "00000000"},
    };
    for (const LayoutCase& k : cases) {
        const std::string f = Frame(k.text);
        ASSERT_GE(f.size(), 17u) << k.name;
        EXPECT_EQ(f[0], frame::kStx) << k.name;
        EXPECT_EQ(f.substr(1, 2), "01") << k.name;
        EXPECT_EQ(f.substr(3, 2), "00") << k.name;
        EXPECT_EQ(f[f.size() - 2], frame::kEtx) << k.name;
        const frame::AnswerCheck check = frame::CheckAnswer(f);
        ASSERT_EQ(check.code, 0) << k.name;
        EXPECT_EQ(check.answerText, k.text.substr(0, 4) + "0000" + k.data) << k.name;
    }
    EXPECT_EQ(q7r::ModelFromAnswer(Text(q7r::kModelReadText)), kDefaultModel);
}

struct RefusalCase {
    const char* name;
    bool writeEnable;
    std::string text;
    const char* endCode;
    const char* responseCode;
};

// Guards against bad commands being answered as successes, or refused writes changing anything.
TEST_F(VirtualControllerTest, RefusesBadCommandsWithErrorCodes) {
    const RefusalCase cases[] = {
        {"unknown command", true, "9999", kEndUnknownCommand, kRespOk},
        {"short text", true, "01", kEndUnknownCommand, kRespOk},
        {"read one with a count other than 1", true, "0101C10015000002", kEndOk, kRespFormat},
        {"model read with extra text", true, "05A0X", kEndOk, kRespFormat},
        {"other option address", true, "2001000FE3CE0002", kEndOk, kRespFormat},
        {"unknown variable", true, q7r::ReadOneText({"C1", 0x7777}), kEndOk, kRespNoVariable},
        {"write without write enable", false, q7r::WriteOneText(q7r::kP, 100), kEndOk, kRespNotWritable},
        {"write to a process value", true, q7r::WriteOneText(q7r::kPV, 100), kEndOk, kRespNotWritable},
        {"value below range", true, q7r::WriteOneText(q7r::kP, 0), kEndOk, kRespRange},
        {"one bad item in several", true, q7r::WriteManyText({{q7r::kP, 100}, {q7r::kD, 10000}}), kEndOk,
         kRespRange},
        {"MV low above high", true, q7r::WriteManyText({{q7r::kMVHigherLimit, 500}, {q7r::kMVLowerLimit, 600}}),
         kEndOk, kRespRange},
        {"SP above the input range", true, q7r::WriteOneText(q7r::kSP, 1301), kEndOk, kRespRange},
        {"unknown operation", true, q7r::OperationText("FFFF"), kEndOk, kRespUnknownOperation},
        {"AT while stopped", true, q7r::OperationText(q7r::kOpAtExecute), kEndOk, kRespNotNow},
        {"run without write enable", false, q7r::OperationText(q7r::kOpRun), kEndOk, kRespNotWritable},
    };
    for (const RefusalCase& k : cases) {
        c.SetWriteEnable(k.writeEnable);
        const std::string f = Frame(k.text);
        ASSERT_GE(f.size(), 17u) << k.name;
        EXPECT_EQ(f.substr(5, 2), k.endCode) << k.name;
        EXPECT_EQ(f.substr(11, 4), k.responseCode) << k.name;
        EXPECT_NE(frame::CheckAnswer(f).code, 0) << k.name;
        // Nothing was written and nothing started.
        EXPECT_EQ(*c.Variable(q7r::kP), 80) << k.name;
        EXPECT_EQ(*c.Variable(q7r::kD), 40) << k.name;
        EXPECT_EQ(*c.Variable(q7r::kMVLowerLimit), 0) << k.name;
        EXPECT_EQ(*c.Variable(q7r::kSP), 0) << k.name;
        EXPECT_FALSE(c.Snapshot().running) << k.name;
    }
}

// Guards against answering frames a real controller ignores, or a malformed header being taken as a command.
TEST_F(VirtualControllerTest, IgnoresBadBccAndOtherNodesAndRejectsMalformedHeaders) {
    std::string bad = frame::BuildRequestFrame(q7r::kModelReadText);
    bad.back() = static_cast<char>(bad.back() ^ 0x20);
    EXPECT_EQ(FrameBytes(bad), "");

    auto withHeader = [](const std::string& header, const std::string& text) {
        std::string f = "\x02" + header + text + "\x03";
        f.push_back(static_cast<char>(frame::Bcc(std::string_view(f).substr(1))));
        return f;
    };
    EXPECT_EQ(FrameBytes(withHeader("02000", q7r::kModelReadText)), "");
    const std::string malformed = FrameBytes(withHeader("0A000", q7r::kModelReadText));
    ASSERT_GE(malformed.size(), 17u);
    EXPECT_EQ(malformed.substr(5, 2), kEndFormatError);
    const std::string otherSub = FrameBytes(withHeader("01010", q7r::kModelReadText));
    ASSERT_GE(otherSub.size(), 17u);
    EXPECT_EQ(otherSub.substr(5, 2), kEndFormatError);
}

// Guards against status bits 22, 23 and 25 not following write enable, setting changes, reset and AT.
TEST_F(VirtualControllerTest, StatusWordFollowsWriteEnableSetupChangesAndAt) {
    EXPECT_EQ(Read(q7r::kStatus), 0);
    Op(q7r::kOpWriteEnableOn);
    EXPECT_TRUE(Status(q7r::kBitWriteEnable));
    Write(q7r::kP, 90);   // a C1 setting needs no restart
    EXPECT_FALSE(Status(q7r::kBitHold));
    Write(q7r::kAlpha, 70);   // a C3 setting does
    EXPECT_TRUE(Status(q7r::kBitHold));
    Op(q7r::kOpReset);
    EXPECT_FALSE(Status(q7r::kBitHold));
    Write(q7r::kAlpha, 70);   // unchanged value: no restart
    EXPECT_FALSE(Status(q7r::kBitHold));
    Write(q7r::kSP, 150);
    Op(q7r::kOpRun);
    Op(q7r::kOpAtExecute);
    EXPECT_TRUE(Status(q7r::kBitAtRunning));
    Op(q7r::kOpWriteEnableOff);
    EXPECT_FALSE(Status(q7r::kBitWriteEnable));
    EXPECT_TRUE(Status(q7r::kBitAtRunning));
}

struct UnitCase {
    int sensorType;
    int tempUnit;
    std::int32_t pvAtAmbient;   // 25 degC
    std::int32_t spWritten;
    std::int32_t spOutOfRange;
};

// Guards against PV/SP not in tenths for one-decimal input types, or degF not converted.
TEST_F(VirtualControllerTest, ScalesPvAndSpByInputTypeAndUnit) {
    const UnitCase cases[] = {
        {5, 0, 25, 150, 1301},      // whole degC, -200..1300
        {6, 0, 250, 1505, 5001},    // tenths of degC, -20.0..500.0
        {5, 1, 77, 302, 2301},      // whole degF
        {2, 1, 770, 1500, 2101},    // tenths of degF, 0.0..210.0
    };
    Op(q7r::kOpWriteEnableOn);
    for (const UnitCase& k : cases) {
        Write(q7r::kSensorType, k.sensorType);
        Write(q7r::kTempUnit, k.tempUnit);
        EXPECT_EQ(Read(q7r::kPV), k.pvAtAmbient) << k.sensorType << "/" << k.tempUnit;
        Write(q7r::kSP, k.spWritten);
        EXPECT_EQ(Read(q7r::kSP), k.spWritten) << k.sensorType << "/" << k.tempUnit;
        EXPECT_NE(frame::CheckAnswer(Frame(q7r::WriteOneText(q7r::kSP, k.spOutOfRange))).code, 0);
        EXPECT_EQ(Read(q7r::kSP), k.spWritten);
    }
}

// Guards against the SP changing its temperature when the input type or the unit changes.
TEST_F(VirtualControllerTest, SetPointKeepsItsTemperatureAcrossTypeAndUnitChanges) {
    Op(q7r::kOpWriteEnableOn);
    Write(q7r::kSensorType, 6);
    Write(q7r::kSP, 1504);            // 150.4 degC
    Write(q7r::kSensorType, 5);
    EXPECT_EQ(Read(q7r::kSP), 150);
    Write(q7r::kTempUnit, 1);
    EXPECT_EQ(Read(q7r::kSP), 303);   // 302.72 degF
}

// Guards against a controller that does not control: PV must settle at SP, MV must be the holding power.
TEST_F(VirtualControllerTest, RunHoldsSetPointAndStopTurnsTheHeaterOff) {
    Op(q7r::kOpWriteEnableOn);
    Write(q7r::kSP, 150);
    Advance(600);
    EXPECT_EQ(Read(q7r::kPV), 25);    // stopped: nothing heats
    EXPECT_EQ(Read(q7r::kMV), 0);
    Op(q7r::kOpRun);
    Advance(3 * 3600);
    EXPECT_EQ(Read(q7r::kPV), 150);
    // Holding 150 degC takes (150 - 25) / 300 of full power.
    EXPECT_NEAR(Read(q7r::kMV), 417, 5);
    Op(q7r::kOpStop);
    EXPECT_EQ(Read(q7r::kMV), 0);
    Advance(1800);
    EXPECT_LT(Read(q7r::kPV), 140);
    EXPECT_EQ(Read(q7r::kMV), 0);
}

// Guards against the SP ramp being ignored, or the fall rate "-1" not using the rise rate.
TEST_F(VirtualControllerTest, SetPointRampsAtTheSetRates) {
    Op(q7r::kOpWriteEnableOn);
    Write(q7r::kSPRampUnit, 1);     // per minute
    Write(q7r::kSPRampSet, 60);     // 1 degC/s up
    Write(q7r::kSPRampFall, 120);   // 2 degC/s down
    Write(q7r::kSP, 200);
    Op(q7r::kOpRun);
    Advance(60);
    EXPECT_NEAR(c.Snapshot().rampSp, 85.0, 0.2);   // from PV 25
    Advance(200);
    EXPECT_DOUBLE_EQ(c.Snapshot().rampSp, 200.0);
    Write(q7r::kSP, 100);
    Advance(10);
    EXPECT_NEAR(c.Snapshot().rampSp, 180.0, 0.2);
    Write(q7r::kSPRampFall, -1);    // fall at the rise rate
    Advance(10);
    EXPECT_NEAR(c.Snapshot().rampSp, 170.0, 0.2);
    EXPECT_EQ(Read(q7r::kSP), 100);   // the SP read is the target
}

struct AtCase {
    int idTimeUnit;
    double scale;   // I and D raw per second
};

// Guards against an AT that never ends, leaves bit 23 set, or does not set P, I and D in the right unit.
TEST_F(VirtualControllerTest, AutoTuningSetsPidAndClearsBit23) {
    const AtCase cases[] = {{0, 1.0}, {1, 10.0}};
    for (const AtCase& k : cases) {
        CManualClock atClock;
        CVirtualController at(atClock);
        at.SetWriteEnable(true);
        ASSERT_TRUE(at.SetVariable(q7r::kIDTimeUnit, k.idTimeUnit));
        ASSERT_TRUE(at.SetVariable(q7r::kSP, 150));
        EXPECT_EQ(at.AnswerTo(q7r::OperationText(q7r::kOpRun)).responseCode, kRespOk);
        EXPECT_EQ(at.AnswerTo(q7r::OperationText(q7r::kOpAtExecute)).responseCode, kRespOk);
        EXPECT_TRUE(at.Snapshot().atRunning);
        int seconds = 0;
        while (at.Snapshot().atRunning && seconds < 3 * 3600) {
            atClock.Advance(10000);
            seconds += 10;
        }
        const ControllerSnapshot s = at.Snapshot();
        ASSERT_FALSE(s.atRunning) << k.idTimeUnit;
        EXPECT_FALSE(q7r::StatusBit(*at.Variable(q7r::kStatus), q7r::kBitAtRunning));
        EXPECT_EQ(s.atCompleted, 1);
        // Heat-up plus a few cycles of the default oven: a quarter of an hour or so.
        EXPECT_GT(seconds, 300);
        EXPECT_LT(seconds, 3600);
        const double p = *at.Variable(q7r::kP) / 10.0;
        const double i = *at.Variable(q7r::kI) / k.scale;
        const double d = *at.Variable(q7r::kD) / k.scale;
        EXPECT_GT(p, 4.0);
        EXPECT_LT(p, 20.0);
        EXPECT_GT(i, 50.0);
        EXPECT_LT(i, 150.0);
        EXPECT_NEAR(i / d, 2.0 * (3.7313 * std::sqrt(0.8) - 0.4), 0.5);
        // Control goes on at the AT set point with the new values.
        atClock.Advance(3600 * 1000);
        EXPECT_EQ(*at.Variable(q7r::kPV), 150);
        EXPECT_TRUE(at.Snapshot().running);
    }
}

// Guards against AT cancel or stop leaving AT running or changing the PID.
TEST_F(VirtualControllerTest, CancelAndStopEndTheAutoTuningWithoutNewPid) {
    Op(q7r::kOpWriteEnableOn);
    Write(q7r::kSP, 150);
    Op(q7r::kOpRun);
    Op(q7r::kOpAtExecute);
    Advance(120);
    EXPECT_TRUE(Status(q7r::kBitAtRunning));
    Op(q7r::kOpAtCancel);
    EXPECT_FALSE(Status(q7r::kBitAtRunning));
    EXPECT_TRUE(c.Snapshot().running);
    Op(q7r::kOpAtExecute);
    Advance(60);
    Op(q7r::kOpStop);
    EXPECT_FALSE(Status(q7r::kBitAtRunning));
    EXPECT_EQ(Read(q7r::kMV), 0);
    EXPECT_EQ(Read(q7r::kP), 80);
    EXPECT_EQ(Read(q7r::kI), 233);
    EXPECT_EQ(Read(q7r::kD), 40);
    EXPECT_EQ(c.Snapshot().atCompleted, 0);
}

// Guards against ON/OFF control acting like PID, or AT being accepted without PID control.
TEST_F(VirtualControllerTest, OnOffControlSwitchesBetweenTheMvLimits) {
    Op(q7r::kOpWriteEnableOn);
    Write(q7r::kPIDOnOff, 0);
    Write(q7r::kSP, 100);
    Op(q7r::kOpRun);
    Advance(2 * 3600);
    double low = 1e9, high = -1e9;
    for (int i = 0; i < 600; ++i) {
        Advance(1);
        const ControllerSnapshot s = c.Snapshot();
        low = std::min(low, s.pv);
        high = std::max(high, s.pv);
        EXPECT_TRUE(s.mv == 0.0 || s.mv == 100.0) << s.mv;
    }
    EXPECT_GT(low, 95.0);
    EXPECT_LT(high, 108.0);
    EXPECT_LT(low, 100.0);
    EXPECT_GT(high, 100.0);
    EXPECT_NE(frame::CheckAnswer(Frame(q7r::OperationText(q7r::kOpAtExecute))).code, 0);
}

// Guards against the process running on its own time instead of the injected clock.
TEST_F(VirtualControllerTest, ProcessMovesOnlyWithTheClock) {
    c.SetWriteEnable(true);
    ASSERT_TRUE(c.SetVariable(q7r::kSP, 300));
    Op(q7r::kOpRun);
    const double pv0 = c.Snapshot().pv;
    EXPECT_DOUBLE_EQ(c.Snapshot().pv, pv0);
    EXPECT_DOUBLE_EQ(c.Snapshot().timeS, 0.0);
    Advance(100);
    EXPECT_NEAR(c.Snapshot().timeS, 100.0, 1e-6);
    EXPECT_GT(c.Snapshot().pv, pv0 + 10.0);
}

}  // namespace
