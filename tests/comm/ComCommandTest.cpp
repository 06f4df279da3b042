#include <gtest/gtest.h>

#include <algorithm>

#include "comm/ComCommand_Q7_R.h"
#include "tests/comm/FakeController.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;
using varnex::test::CFakeController;
using varnex::test::CFakeLine;
using varnex::test::CFakePort;
using Seq = std::vector<std::string>;

namespace {

constexpr std::int32_t kBit22 = CFakeController::kBit22;
constexpr std::int32_t kBit23 = CFakeController::kBit23;
constexpr std::int32_t kBit25 = CFakeController::kBit25;

const std::string kReadStatus = "0101C00001000001";
const std::string kReadCheck = "0101C0FFFE000001";

class ComCommand : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        controller.Attach(line);
    }
    Seq Concat(std::initializer_list<Seq> parts) {
        Seq out;
        for (const Seq& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    CManualClock clock;
    CFakeLine line{clock};
    CFakeController controller;
    CComCommand_Q7_R command{std::make_unique<CFakePort>(line), clock};
};

// ---------------- Going online and offline ----------------

struct OnlineCase {
    const char* name;
    std::int32_t status;
    bool wasWriteEnabled;
    Seq expected;
};

// Guards against a wrong online sequence for any combination of the status bits that change it.
TEST_F(ComCommand, OnlineSequenceFollowsStatusBits) {
    const OnlineCase cases[] = {
        {"write enable off", 0, false,
         {"CONNECT", kReadCheck, kReadStatus, "30050001", "30050100"}},
        {"write enable on", kBit25, true, {"CONNECT", kReadCheck, kReadStatus, "30050100"}},
        {"bit 22 pauses 4000 ms after 0600", kBit25 | kBit22, true,
         {"CONNECT", kReadCheck, kReadStatus, "30050600", "+4000ms", "30050100"}},
        {"AT running is cancelled after run", kBit25 | kBit23, true,
         {"CONNECT", kReadCheck, kReadStatus, "30050100", "30050300"}},
        {"all bits", kBit22 | kBit23, false,
         {"CONNECT", kReadCheck, kReadStatus, "30050001", "30050600", "+4000ms", "30050100", "30050300"}},
    };
    for (const OnlineCase& c : cases) {
        line.log.clear();
        controller.status = c.status;
        bool was = !c.wasWriteEnabled;
        EXPECT_EQ(command.OnlineCommand(was), 0) << c.name;
        EXPECT_EQ(was, c.wasWriteEnabled) << c.name;
        EXPECT_EQ(line.log, c.expected) << c.name;
        command.OfflineCommand(true);
    }
}

// Guards against the port being closed at the end of going online (the logging run needs it).
TEST_F(ComCommand, OnlineLeavesThePortOpen) {
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    EXPECT_EQ(line.openPorts, 1);
}

// Guards against going on after a failed exchange while going online.
TEST_F(ComCommand, OnlineStopsAtTheFirstFailedExchange) {
    controller.status = 0;
    controller.silentOn.insert("30050001");
    bool was = true;
    EXPECT_EQ(command.OnlineCommand(was), 1);
    EXPECT_FALSE(was);
    const Seq cmds = line.Commands();
    EXPECT_EQ(cmds, (Seq{kReadCheck, kReadStatus, "30050001", "30050001", "30050001"}));
}

// Guards against a connect failure being hidden or followed by frames.
TEST_F(ComCommand, ConnectFailureReturnsItsCodeAndSendsNothing) {
    line.connectResults = {-2};
    bool was = false;
    EXPECT_EQ(command.OnlineCommand(was), -2);
    EXPECT_TRUE(was);
    line.connectResults = {-4};
    SettingsRecord record;
    EXPECT_EQ(command.LoadSettingsCommand(record), -4);
    EXPECT_TRUE(line.frames.empty());
}

// Guards against leaving write enable on after a run that found it off, or switching it off when it was on.
TEST_F(ComCommand, OfflineSwitchesWriteEnableOffOnlyWhenItWasOff) {
    bool was = false;
    controller.status = 0;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    EXPECT_EQ(command.OfflineCommand(was), 0);
    EXPECT_EQ(line.log, (Seq{"30050000", "DISCONNECT"}));

    controller.status = kBit25;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    EXPECT_EQ(command.OfflineCommand(was), 0);
    EXPECT_EQ(line.log, (Seq{"DISCONNECT"}));
}

// Guards against a failed write-enable-off keeping the port open or failing the offline step.
TEST_F(ComCommand, OfflineIgnoresAFailedWriteEnableOff) {
    bool was = false;
    controller.status = 0;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    controller.silentOn.insert("30050000");
    EXPECT_EQ(command.OfflineCommand(false), 0);
    EXPECT_EQ(line.openPorts, 0);
}

// ---------------- Logging operations ----------------

// Guards against operations of a logging run sending other codes or touching the port state.
TEST_F(ComCommand, OnlineOperationsSendTheirCodes) {
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    EXPECT_EQ(command.AtExecuteOnlineOperationCommand(), 0);
    EXPECT_EQ(command.RunOnlineOperationCommand(), 0);
    EXPECT_EQ(command.StopOnlineOperationCommand(), 0);
    EXPECT_EQ(line.log, (Seq{"30050301", "30050100", "30050101"}));
    EXPECT_EQ(line.openPorts, 1);
}

// Guards against cancelling an AT that is not running (or not cancelling a running one).
TEST_F(ComCommand, AtCancelOnlyWhenAtIsRunning) {
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    controller.status = kBit25;
    EXPECT_EQ(command.AtCancelOnlineOperationCommand(), 0);
    EXPECT_EQ(line.log, (Seq{kReadStatus}));
    line.log.clear();
    controller.status = kBit25 | kBit23;
    EXPECT_EQ(command.AtCancelOnlineOperationCommand(), 0);
    EXPECT_EQ(line.log, (Seq{kReadStatus, "30050300"}));
}

// Guards against scaling the PID read at the start of logging (the logging sequence scales it).
TEST_F(ComCommand, LoggingStartReadsRawPID) {
    controller.Set(q7r::kP, 80);
    controller.Set(q7r::kI, 233);
    controller.Set(q7r::kD, 40);
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    float p = 0, i = 0, d = 0;
    EXPECT_EQ(command.LoadLoggingStartCommand(p, i, d), 0);
    EXPECT_EQ(line.log, (Seq{"0104C1001500C1001600C1001700"}));
    EXPECT_FLOAT_EQ(p, 80.0f);
    EXPECT_FLOAT_EQ(i, 233.0f);
    EXPECT_FLOAT_EQ(d, 40.0f);
}

struct SampleCase {
    const char* name;
    int sensorType;
    float pv, sp;
};

// Guards against decimal scaling applied to the wrong input types and sign errors in negative PV.
TEST_F(ComCommand, LoggingSampleScalesByInputType) {
    controller.Set(q7r::kPV, -200);   // FFFFFF38
    controller.Set(q7r::kSP, 1500);
    controller.Set(q7r::kMV, 1000);   // 000003E8
    controller.status = kBit25 | kBit23;
    const SampleCase cases[] = {
        {"decimal type 6", 6, -20.0f, 150.0f},
        {"whole type 5", 5, -200.0f, 1500.0f},
    };
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    for (const SampleCase& c : cases) {
        ASSERT_TRUE(S().SetSensor_Type(c.sensorType));
        line.log.clear();
        bool at = false;
        float pv = 0, sp = 0, mv = 0;
        EXPECT_EQ(command.LoadLoggingDatasCommand(at, pv, sp, mv, false), 0) << c.name;
        EXPECT_EQ(line.log, (Seq{"0104C0000100C0000000C1000300C0000400"})) << c.name;
        EXPECT_TRUE(at) << c.name;
        EXPECT_FLOAT_EQ(pv, c.pv) << c.name;
        EXPECT_FLOAT_EQ(sp, c.sp) << c.name;
        EXPECT_FLOAT_EQ(mv, 100.0f) << c.name;
    }
}

// Guards against the sample read retrying (it must try once) and against a reconnect that does not reopen.
TEST_F(ComCommand, LoggingSampleTriesOnceAndReconnectsOnRequest) {
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    controller.silentOn.insert("0104C0000100C0000000C1000300C0000400");
    line.log.clear();
    bool at = false;
    float pv = 0, sp = 0, mv = 0;
    EXPECT_EQ(command.LoadLoggingDatasCommand(at, pv, sp, mv, false), 1);
    EXPECT_EQ(line.log, (Seq{"0104C0000100C0000000C1000300C0000400"}));
    controller.silentOn.clear();
    line.log.clear();
    EXPECT_EQ(command.LoadLoggingDatasCommand(at, pv, sp, mv, true), 0);
    EXPECT_EQ(line.log, (Seq{"+1000ms", "DISCONNECT", "CONNECT", "0104C0000100C0000000C1000300C0000400"}));
    line.connectResults = {-2};
    EXPECT_EQ(command.LoadLoggingDatasCommand(at, pv, sp, mv, true), -2);
}

struct SPCase {
    const char* name;
    int sensorType;
    double sp;
    const char* text;
};

// Guards against the logging SP written unscaled for decimal types or rounded for whole types.
TEST_F(ComCommand, LoggingSPIsScaledByInputType) {
    const SPCase cases[] = {
        {"decimal 25.35 rounds half up", 6, 25.35, "0102C10003000001000000FE"},
        {"decimal -0.1", 6, -0.1, "0102C10003000001FFFFFFFF"},
        {"whole 25.9 drops the fraction", 5, 25.9, "0102C10003000001" "00000019"},
        {"whole -1", 5, -1.0, "0102C10003000001FFFFFFFF"},
    };
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    for (const SPCase& c : cases) {
        ASSERT_TRUE(S().SetSensor_Type(c.sensorType));
        line.log.clear();
        EXPECT_EQ(command.UpdateLoggingSPCommand(c.sp), 0) << c.name;
        EXPECT_EQ(line.log, (Seq{c.text})) << c.name;
    }
}

// Guards against sending an undefined value for a set point that cannot be carried.
TEST_F(ComCommand, LoggingSPOutOfRangeIsRefusedWithoutSending) {
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    line.log.clear();
    EXPECT_EQ(command.UpdateLoggingSPCommand(1e12), 1);
    EXPECT_TRUE(line.log.empty());
}

// ---------------- Reading the settings ----------------

const Seq kLoadSettingsFrames = {
    "CONNECT",
    "0104C3000000C3000400C3001B00C3002800C3009100C1001500C1001600C1001700C1002500C1003C00C1002600C1002700"
    "C3000700C3000900",
    "0104C3000800C3000C00C3001600C3001700C3001800C3001900C3008500C3008600C1002C00C1001A00C3000A00",
    "2001000FE3CE0001",
    "DISCONNECT",
};

void SetControllerSettings(CFakeController& c, int idTimeUnit) {
    c.Set(q7r::kSensorType, 6);
    c.Set(q7r::kTempUnit, 1);
    c.Set(q7r::kSPRampUnit, 2);
    c.Set(q7r::kAlpha, 65);
    c.Set(q7r::kIDTimeUnit, idTimeUnit);
    c.Set(q7r::kP, 80);
    c.Set(q7r::kI, 233);
    c.Set(q7r::kD, 40);
    c.Set(q7r::kSPRampSet, 15);
    c.Set(q7r::kSPRampFall, -1);
    c.Set(q7r::kMVHigherLimit, 1000);
    c.Set(q7r::kMVLowerLimit, -50);
    c.Set(q7r::kPIDOnOff, 1);
    c.Set(q7r::kST, 0);
    c.Set(q7r::kStandardHeatCool, 0);
    c.Set(q7r::kDirectReverse, 0);
    c.Set(q7r::kEV1, 3);
    c.Set(q7r::kEV6, 4);
    c.Set(q7r::kMVChangeRateLimit, 25);
    c.Set(q7r::kManualResetValue, 500);
    c.Set(q7r::kControlPeriod, 20);
}

// Guards against wrong read lists, wrong conversions, or any write enable sent while reading.
TEST_F(ComCommand, LoadSettingsReadsBothListsAndTheOption) {
    SetControllerSettings(controller, 1);
    controller.status = 0;   // write enable off: still nothing is switched
    controller.option = 0x02;
    SettingsRecord r;
    ASSERT_EQ(command.LoadSettingsCommand(r), 0);
    EXPECT_EQ(line.log, kLoadSettingsFrames);
    EXPECT_EQ(r.Sensor_Type, 6);
    EXPECT_EQ(r.Temp_Unit, 1);
    EXPECT_FLOAT_EQ(r.SP_Ramp_Unit, 2.0f);
    EXPECT_FLOAT_EQ(r.Alpha, 0.65f);
    EXPECT_EQ(r.ID_TIME_UNIT, 1);
    EXPECT_FLOAT_EQ(r.P, 8.0f);
    EXPECT_FLOAT_EQ(r.I, 23.3f);
    EXPECT_FLOAT_EQ(r.D, 4.0f);
    EXPECT_FLOAT_EQ(r.SP_Ramp_Set, 15.0f);    // raw: the page divides
    EXPECT_FLOAT_EQ(r.SP_Ramp_Fall, -1.0f);
    EXPECT_FLOAT_EQ(r.MV_Higher_Limit, 100.0f);
    EXPECT_FLOAT_EQ(r.MV_Lower_Limit, -5.0f);
    EXPECT_EQ(r.PID_OnOff, 1);
    EXPECT_EQ(r.EV1, 3);
    EXPECT_EQ(r.EV2, 0);
    EXPECT_EQ(r.EV6, 4);
    EXPECT_FLOAT_EQ(r.MV_Change_Rate_Limit, 2.5f);
    EXPECT_FLOAT_EQ(r.Manual_Reset_Value, 50.0f);
    EXPECT_EQ(r.Control_Period, 20);
    EXPECT_EQ(r.EventInput1_Fitted, 0);
    EXPECT_EQ(r.EventInput2_Fitted, 2);
    EXPECT_EQ(line.openPorts, 0);
}

// Guards against I and D scaled by tenths when the controller counts whole seconds.
TEST_F(ComCommand, LoadSettingsKeepsWholeSecondsForTimeUnitZero) {
    SetControllerSettings(controller, 0);
    controller.option = 0x03;
    SettingsRecord r;
    ASSERT_EQ(command.LoadSettingsCommand(r), 0);
    EXPECT_FLOAT_EQ(r.I, 233.0f);
    EXPECT_FLOAT_EQ(r.D, 40.0f);
    EXPECT_EQ(r.EventInput1_Fitted, 1);
    EXPECT_EQ(r.EventInput2_Fitted, 2);
}

// Guards against filling the record with zeros from an answer too short for the items asked.
TEST_F(ComCommand, LoadSettingsRefusesAShortAnswer) {
    line.onWrite = [this](const std::string& frame) {
        std::string answer = controller.AnswerTo(frame);
        if (frame.find("0104C3000800") != std::string::npos)
            answer = frame::BuildAnswerFrame("0104", "C300000001");   // one item of eleven
        line.reads.push_back({0, answer});
    };
    SettingsRecord r;
    EXPECT_EQ(command.LoadSettingsCommand(r), 1);
}

// ---------------- Writing the settings ----------------

void SetStoreSettings(CSettingData& s) {
    ASSERT_TRUE(s.SetSensor_Type(6));
    ASSERT_TRUE(s.SetTemp_Unit(0));
    ASSERT_TRUE(s.SetSP_Ramp_Unit(1.0f));
    ASSERT_TRUE(s.SetAlpha(0.65f));
    ASSERT_TRUE(s.SetID_TIME_UNIT(1));
    ASSERT_TRUE(s.SetP(8.0f));
    ASSERT_TRUE(s.SetI(23.3f));
    ASSERT_TRUE(s.SetD(4.0f));
    ASSERT_TRUE(s.SetSP_Ramp_Set(1.5f));
    ASSERT_TRUE(s.SetSP_Ramp_Fall(-0.1f));
    ASSERT_TRUE(s.SetMV_Higher_Limit(100.0f));
    ASSERT_TRUE(s.SetMV_Lower_Limit(0.0f));
}

const std::string kSettingsList1 =
    "0113"
    "C300000000000006"
    "C300040000000000"
    "C3001B0000000001"
    "C300280000000041"
    "C300910000000001"
    "C100150000000050"
    "C1001600000000E9"
    "C100170000000028"
    "C10025000000000F"
    "C1003C00FFFFFFFF"
    "C1002600000003E8"
    "C100270000000000";
const std::string kSettingsList2 = "0113C300070000000001C300090000000000C300160000000000C300170000000000";

// Guards against a wrong order, missing steps, wrong pauses or wrong values in a plain settings write.
TEST_F(ComCommand, SaveSettingsSequenceWithWriteEnableOn) {
    SetStoreSettings(S());
    controller.status = kBit25;
    ASSERT_EQ(command.SaveSettingsCommand(), 0);
    EXPECT_EQ(line.log, (Seq{"CONNECT", kReadStatus, "0101C10001000001", "30050800", "30050700", kSettingsList1,
                             kSettingsList2, "30050500", "30050600", "+4000ms", "30050800",
                             "0102C1004D00000100000000", "30050500", "30050600", "+4000ms", "DISCONNECT"}));
}

struct SaveCase {
    const char* name;
    std::int32_t status;
    std::int32_t hold;          // C1 0001 as found
    Seq expectedCommands;
};

// Guards against the write-enable pair, AT cancel, hold handling and restore of C1 0001 going wrong.
TEST_F(ComCommand, SaveSettingsSequenceFollowsStatusAndHold) {
    SetStoreSettings(S());
    const SaveCase cases[] = {
        {"write enable off: 0001 first, 0000 last", 0, 0,
         {kReadStatus, "30050001", "0101C10001000001", "30050800", "30050700", kSettingsList1, kSettingsList2,
          "30050500", "30050600", "30050800", "0102C1004D00000100000000", "30050500", "30050600", "30050000"}},
        {"AT running and bit 22", kBit25 | kBit23 | kBit22, 0,
         {kReadStatus, "30050300", "30050600", "0101C10001000001", "30050800", "30050700", kSettingsList1,
          kSettingsList2, "30050500", "30050600", "30050800", "0102C1004D00000100000000", "30050500",
          "30050600"}},
        {"hold 1 is cleared and restored as 1", kBit25, 1,
         {kReadStatus, "0101C10001000001", "30050800", "0102C1000100000100000000", "30050700", kSettingsList1,
          kSettingsList2, "30050500", "30050600", "30050800", "0102C1000100000100000001",
          "0102C1004D00000100000000", "30050500", "30050600"}},
        {"hold 5 is restored as 2", kBit25, 5,
         {kReadStatus, "0101C10001000001", "30050800", "0102C1000100000100000000", "30050700", kSettingsList1,
          kSettingsList2, "30050500", "30050600", "30050800", "0102C1000100000100000002",
          "0102C1004D00000100000000", "30050500", "30050600"}},
    };
    for (const SaveCase& c : cases) {
        line.log.clear();
        controller.status = c.status;
        controller.Set(q7r::kSaveHold, c.hold);
        const std::int64_t start = clock.NowMs();
        EXPECT_EQ(command.SaveSettingsCommand(), 0) << c.name;
        EXPECT_EQ(line.Commands(), c.expectedCommands) << c.name;
        const int resets = static_cast<int>(
            std::count(c.expectedCommands.begin(), c.expectedCommands.end(), std::string("30050600")));
        EXPECT_EQ(clock.NowMs() - start, 4000 * resets) << c.name;
        EXPECT_EQ(line.openPorts, 0) << c.name;
    }
}

struct ValueCase {
    const char* name;
    int sensorType;
    int idTimeUnit;
    float i;
    float rampFall;
    const char* iItem;
    const char* fallItem;
};

// Guards against the I and ramp conversions of the controller's own examples.
TEST_F(ComCommand, SaveSettingsConvertsTheDocumentedExamples) {
    const ValueCase cases[] = {
        {"I 233 whole seconds, ramp -0.1 decimal", 6, 0, 233.0f, -0.1f, "C1001600000000E9", "C1003C00FFFFFFFF"},
        {"I 23.3 tenths, ramp -1 whole", 5, 1, 23.3f, -1.0f, "C1001600000000E9", "C1003C00FFFFFFFF"},
    };
    for (const ValueCase& c : cases) {
        ASSERT_TRUE(S().SetSensor_Type(c.sensorType));
        ASSERT_TRUE(S().SetID_TIME_UNIT(c.idTimeUnit));
        ASSERT_TRUE(S().SetI(c.i));
        ASSERT_TRUE(S().SetSP_Ramp_Fall(c.rampFall));
        CComCommand_Q7_R::ValueList first, second;
        ASSERT_TRUE(CComCommand_Q7_R::BuildSettingsLists(first, second)) << c.name;
        const std::string text = q7r::WriteManyText(first);
        EXPECT_NE(text.find(c.iItem), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find(c.fallItem), std::string::npos) << c.name << ": " << text;
    }
}

// Guards against the 0500 operation getting the short time-out (the controller takes seconds to store).
TEST_F(ComCommand, SaveOperationWaitsUpTo5000ms) {
    SetStoreSettings(S());
    controller.delayMs["30050500"] = 3000;
    EXPECT_EQ(command.SaveSettingsCommand(), 0);
    // The same delay on an ordinary operation is a time-out.
    controller.delayMs.clear();
    controller.delayMs["30050700"] = 3000;
    line.reads.clear();
    EXPECT_EQ(command.SaveSettingsCommand(), 1);
}

// Guards against going on after a failed step (later steps must not reach the controller).
TEST_F(ComCommand, SaveSettingsStopsAtTheFirstFailedExchange) {
    SetStoreSettings(S());
    controller.status = 0;
    controller.errorOn.insert("30050700");
    EXPECT_EQ(command.SaveSettingsCommand(), 1);
    const Seq cmds = line.Commands();
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds[cmds.size() - 2], "30050700");
    EXPECT_EQ(cmds.back(), "30050000");   // write enable put back as found
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), std::string("30050700")), 3);
    EXPECT_EQ(std::find(cmds.begin(), cmds.end(), kSettingsList1), cmds.end());
}

// Guards against a failed settings write leaving the controller writable when write enable was found off.
TEST_F(ComCommand, FailedSaveSwitchesWriteEnableBackOff) {
    SetStoreSettings(S());
    controller.status = 0;
    controller.errorOn.insert("30050800");
    EXPECT_EQ(command.SaveSettingsCommand(), 1);
    Seq cmds = line.Commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back(), "30050000");

    // Found on: nothing is switched off after the failure.
    line.log.clear();
    controller.status = kBit25;
    EXPECT_EQ(command.SaveSettingsCommand(), 1);
    cmds = line.Commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), std::string("30050000")), 0);
}

// Guards against a failed single operation leaving write enable on.
TEST_F(ComCommand, FailedOperationSwitchesWriteEnableBackOff) {
    controller.status = 0;
    controller.errorOn.insert("30050101");
    EXPECT_EQ(command.StopOperationCommand(), 1);
    const Seq cmds = line.Commands();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back(), "30050000");
}

// Guards against the simulation write-back sending the controller settings or the fixed list.
TEST_F(ComCommand, SaveSimSettingsWritesTheCurrentRunOnly) {
    ASSERT_TRUE(S().SetSensor_Type(5));
    ASSERT_TRUE(S().SetID_TIME_UNIT(0));
    CSimRun& now = P().NowRun();
    SimResult res = now.GetResult();
    res.SimP = 12.3;
    res.SimI = 150.0;
    res.SimD = 37.0;
    res.Alpha = 0.4;
    ASSERT_TRUE(now.SetResult(res));
    SimConditions cond = now.GetConditions();
    cond.SPRampTmUnit = 2;
    cond.SPRampUpVal = 10.0f;
    cond.SPRampDownVal = -1.0f;
    cond.MVUpperLimit = 80.0f;
    cond.MVLowerLimit = 5.5f;
    now.SetConditions(cond);
    ASSERT_EQ(command.SaveSimSettingsCommand(), 0);
    const std::string list =
        "0113"
        "C3001B0000000002"
        "C300280000000028"
        "C10015000000007B"
        "C100160000000096"
        "C100170000000025"
        "C10025000000000A"
        "C1003C00FFFFFFFF"
        "C100260000000320"
        "C100270000000037";
    EXPECT_EQ(line.Commands(),
              (Seq{kReadStatus, "0101C10001000001", "30050800", "30050700", list, "30050500", "30050600",
                   "30050800", "0102C1004D00000100000000", "30050500", "30050600"}));
}

// ---------------- Single operations ----------------

struct OperationCase {
    const char* name;
    int (CComCommand_Q7_R::*call)();
    const char* code;
};

// Guards against the single operations missing their write-enable pair or sending another code.
TEST_F(ComCommand, SingleOperationsConnectOperateAndDisconnect) {
    const OperationCase cases[] = {
        {"AT execute", &CComCommand_Q7_R::AtExecuteOperationCommand, "30050301"},
        {"AT cancel", &CComCommand_Q7_R::AtCancelOperationCommand, "30050300"},
        {"run", &CComCommand_Q7_R::RunOperationCommand, "30050100"},
        {"stop", &CComCommand_Q7_R::StopOperationCommand, "30050101"},
    };
    for (const OperationCase& c : cases) {
        line.log.clear();
        controller.status = 0;
        EXPECT_EQ((command.*c.call)(), 0) << c.name;
        EXPECT_EQ(line.log, (Seq{"CONNECT", kReadStatus, "30050001", c.code, "30050000", "DISCONNECT"})) << c.name;
        line.log.clear();
        controller.status = kBit25;
        EXPECT_EQ((command.*c.call)(), 0) << c.name;
        EXPECT_EQ(line.log, (Seq{"CONNECT", kReadStatus, c.code, "DISCONNECT"})) << c.name;
    }
}

// Guards against the reserved operations doing anything.
TEST_F(ComCommand, ReservedOperationsDoNothing) {
    EXPECT_EQ(command.ReservedCommand1(), 0);
    EXPECT_EQ(command.ReservedCommand5(), 0);
    EXPECT_TRUE(line.log.empty());
}

// ---------------- Model check ----------------

// Guards against accepting models outside the family patterns or refusing ones inside them.
TEST_F(ComCommand, IsSupportedModelAcceptsOnlyThePAndTPatterns) {
    const std::pair<const char*, bool> cases[] = {
        {"Q7AR-P12345-ABC", true},
        {"Q7AR-T123456-ABC", true},
        {"Q7BR-P12345-A", true},           // last group's length is not tested
        {"Q7AR-PX2345-ABCDEF", true},
        {"Q7AX-P12345-ABC", false},        // no R at index 3
        {"Q7AR-X12345-ABC", false},        // 6 characters but not P
        {"Q7AR-P123456-ABC", false},       // 7 characters but not T
        {"Q7AR-T12345-ABC", false},        // 6 characters but not P
        {"Q7AR-P1234-ABC", false},         // 5 characters
        {"Q7AR-P12345", false},            // one dash only
        {"Q7AR", false},
        {"Q7", false},
        {"", false},
    };
    for (const auto& [model, ok] : cases) EXPECT_EQ(command.IsSupportedModel(model), ok) << model;
    EXPECT_TRUE(line.log.empty());
}

}  // namespace
