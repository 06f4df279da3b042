// The communication service against the virtual controller over a real
// pseudo-terminal: what `varnex-cli emulate` offers the tool.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "comm/ComService.h"
#include "comm/Q7RCommandText.h"
#include "comm/SerialPort.h"
#include "comm/emulator/Emulator.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;
using namespace varnex::emu;

namespace {

// Real time for the line (time-outs, polls, retry spacing), but the long
// pauses the tool makes after a controller reset are skipped, so a settings
// write does not take twelve seconds.
class CQuickPauseClock : public IClock {
public:
    std::int64_t NowMs() override { return RealClock().NowMs() + m_Skipped.load(); }
    std::int64_t CalendarMs() override { return RealClock().CalendarMs() + m_Skipped.load(); }
    void SleepMs(std::int64_t ms) override {
        if (ms >= kSkipFromMs)
            m_Skipped += ms;
        else
            RealClock().SleepMs(ms);
    }
    bool WaitMs(CWakeEvent& wake, std::int64_t ms) override {
        if (ms < kSkipFromMs) return RealClock().WaitMs(wake, ms);
        m_Skipped += ms;
        return wake.IsSet();
    }

private:
    static constexpr std::int64_t kSkipFromMs = 2000;
    std::atomic<std::int64_t> m_Skipped{0};
};

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class EmulatorOverPty : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        emulator = std::make_unique<CEmulator>(processClock);
    }
    void TearDown() override {
        emulator.reset();
        FreshStore::TearDown();
    }
    void Start() {
        ASSERT_EQ(emulator->Start(), 0);
        UsePortPath(emulator->SlavePath());
    }
    std::unique_ptr<CComService> Service() { return std::make_unique<CComService>(SerialPortFactory(), lineClock); }
    CVirtualController& C() { return emulator->Controller(); }
    std::int32_t Raw(const q7r::Variable& v) { return *C().Variable(v); }
    // Reads the settings afresh, as the settings page does.
    int Load(SettingsRecord& r) {
        S().SetTC_Type("");
        return Service()->LoadSettings(r);
    }

    CManualClock processClock;   // the process moves only when a test says so
    CQuickPauseClock lineClock;
    std::unique_ptr<CEmulator> emulator;
};

// Guards against the service not identifying the emulator, or the settings read lists answered wrongly.
TEST_F(EmulatorOverPty, IdentifiesAndReadsFactorySettings) {
    Start();
    SettingsRecord r;
    ASSERT_EQ(Load(r), 0);
    EXPECT_EQ(S().GetTC_Type(), kDefaultModel);
    EXPECT_EQ(r.Sensor_Type, 5);
    EXPECT_EQ(r.Temp_Unit, 0);
    EXPECT_EQ(r.ID_TIME_UNIT, 0);
    EXPECT_FLOAT_EQ(r.P, 8.0f);
    EXPECT_FLOAT_EQ(r.I, 233.0f);
    EXPECT_FLOAT_EQ(r.D, 40.0f);
    EXPECT_FLOAT_EQ(r.Alpha, 0.65f);
    EXPECT_FLOAT_EQ(r.MV_Higher_Limit, 100.0f);
    EXPECT_FLOAT_EQ(r.SP_Ramp_Fall, -1.0f);
    EXPECT_EQ(r.PID_OnOff, 1);
    EXPECT_FLOAT_EQ(r.Manual_Reset_Value, 50.0f);
    EXPECT_EQ(r.Control_Period, 20);
    EXPECT_EQ(r.EventInput1_Fitted, 0);
    // The device stayed usable across the service's opens and closes.
    EXPECT_EQ(emulator->Stats().requests, 4u);
    EXPECT_EQ(emulator->Stats().answers, 4u);
}

// Guards against a settings write that the controller does not keep, or that leaves write enable or a restart pending.
TEST_F(EmulatorOverPty, WritesSettingsAndReadsThemBack) {
    Start();
    ASSERT_TRUE(S().SetSensor_Type(6));
    ASSERT_TRUE(S().SetID_TIME_UNIT(1));
    ASSERT_TRUE(S().SetP(12.3f));
    ASSERT_TRUE(S().SetI(88.5f));
    ASSERT_TRUE(S().SetD(14.7f));
    ASSERT_TRUE(S().SetAlpha(0.4f));
    ASSERT_TRUE(S().SetMV_Higher_Limit(80.0f));
    ASSERT_TRUE(S().SetMV_Lower_Limit(2.5f));
    ASSERT_TRUE(S().SetSP_Ramp_Set(1.5f));
    ASSERT_TRUE(S().SetSP_Ramp_Fall(-0.1f));
    ASSERT_TRUE(S().SetSP_Ramp_Unit(0.0f));
    ASSERT_TRUE(C().SetVariable(q7r::kSaveHold, 2));
    S().SetTC_Type("");
    ASSERT_EQ(Service()->SaveSettings(), 0);

    SettingsRecord r;
    ASSERT_EQ(Load(r), 0);
    EXPECT_EQ(r.Sensor_Type, 6);
    EXPECT_EQ(r.ID_TIME_UNIT, 1);
    EXPECT_FLOAT_EQ(r.P, 12.3f);
    EXPECT_FLOAT_EQ(r.I, 88.5f);
    EXPECT_FLOAT_EQ(r.D, 14.7f);
    EXPECT_FLOAT_EQ(r.Alpha, 0.4f);
    EXPECT_FLOAT_EQ(r.MV_Higher_Limit, 80.0f);
    EXPECT_FLOAT_EQ(r.MV_Lower_Limit, 2.5f);
    EXPECT_FLOAT_EQ(r.SP_Ramp_Set, 15.0f);    // tenths on the line for a one-decimal type
    EXPECT_FLOAT_EQ(r.SP_Ramp_Fall, -1.0f);
    EXPECT_FLOAT_EQ(r.SP_Ramp_Unit, 0.0f);
    const ControllerSnapshot s = C().Snapshot();
    EXPECT_FALSE(s.writeEnabled);      // left as it was found
    EXPECT_FALSE(s.restartPending);    // the write ends with a reset
    EXPECT_EQ(Raw(q7r::kSaveHold), 2);     // cleared for the write and restored
    EXPECT_EQ(Raw(q7r::kSaveFlag), 0);
}

// Guards against the logging sequence's commands not driving the controller: online, AT, samples, SP, stop, offline.
TEST_F(EmulatorOverPty, RunsALoggingSequence) {
    Start();
    auto service = Service();
    bool wasWriteEnabled = true;
    ASSERT_EQ(service->Online(wasWriteEnabled), 0);
    EXPECT_FALSE(wasWriteEnabled);
    EXPECT_TRUE(C().Snapshot().running);
    ASSERT_EQ(service->UpdateLoggingSP(150.0), 0);
    ASSERT_EQ(service->AtExecuteOnlineOperation(), 0);

    bool at = false;
    float pv = 0, sp = 0, mv = 0;
    ASSERT_EQ(service->LoadLoggingDatas(at, pv, sp, mv, false), 0);
    EXPECT_TRUE(at);
    EXPECT_FLOAT_EQ(sp, 150.0f);
    EXPECT_FLOAT_EQ(pv, 25.0f);
    // Sample once a minute of process time until the AT has ended.
    int minutes = 0;
    float maxPv = 0;
    while (at && minutes < 180) {
        processClock.Advance(60000);
        ++minutes;
        ASSERT_EQ(service->LoadLoggingDatas(at, pv, sp, mv, false), 0);
        maxPv = std::max(maxPv, pv);
        EXPECT_GE(mv, 0.0f);
        EXPECT_LE(mv, 100.0f);
    }
    ASSERT_FALSE(at) << "AT still running after " << minutes << " minutes";
    EXPECT_GT(maxPv, 150.0f);   // the relay cycles around the AT set point
    float p = 0, i = 0, d = 0;
    ASSERT_EQ(service->LoadLoggingStart(p, i, d), 0);
    EXPECT_NE(p, 80.0f);        // raw tenths; the AT replaced the factory values
    EXPECT_NE(i, 233.0f);
    EXPECT_EQ(p, static_cast<float>(Raw(q7r::kP)));

    ASSERT_EQ(service->UpdateLoggingSP(200.0), 0);
    processClock.Advance(3600 * 1000);
    ASSERT_EQ(service->LoadLoggingDatas(at, pv, sp, mv, true), 0);   // after a reconnect
    EXPECT_FLOAT_EQ(sp, 200.0f);
    EXPECT_NEAR(pv, 200.0f, 1.0f);

    ASSERT_EQ(service->StopOnlineOperation(), 0);
    ASSERT_EQ(service->AtCancelOnlineOperation(), 0);
    ASSERT_EQ(service->Offline(wasWriteEnabled), 0);
    const ControllerSnapshot s = C().Snapshot();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.mv, 0.0);
    EXPECT_FALSE(s.writeEnabled);
}

struct RecoverCase {
    const char* name;
    const char* spec;
    std::uint64_t EmulatorStats::*counter;
};

// Guards against the client's retries not recovering from line faults that the emulator injects.
TEST_F(EmulatorOverPty, RetriesRecoverFromLineFaults) {
    const RecoverCase cases[] = {
        {"dropped answers", "drop=2", &EmulatorStats::dropped},
        {"corrupted BCC", "corrupt=2", &EmulatorStats::corrupted},
        {"answers in pieces", "split=4,splitgap=60", &EmulatorStats::split},
        {"ETX at a piece edge", "split=etx", &EmulatorStats::split},
        {"delayed answers", "delay=300", &EmulatorStats::delayed},
        {"garbage before answers", "garbage=2", &EmulatorStats::garbage},
    };
    Start();
    for (const RecoverCase& k : cases) {
        FaultPlan plan;
        std::string error;
        ASSERT_TRUE(ParseFaultSpec(k.spec, plan, error)) << error;
        emulator->SetFaults(plan);
        const std::uint64_t before = emulator->Stats().*k.counter;
        SettingsRecord r;
        EXPECT_EQ(Load(r), 0) << k.name;
        EXPECT_FLOAT_EQ(r.I, 233.0f) << k.name;
        EXPECT_EQ(S().GetTC_Type(), kDefaultModel) << k.name;
        EXPECT_GT(emulator->Stats().*k.counter, before) << k.name;
    }
}

// Guards against a pulled cable not ending in the documented failure, or taking longer than three attempts.
TEST_F(EmulatorOverPty, SilentControllerFailsAfterThreeAttempts) {
    Start();
    emulator->GoSilentFor(60000);
    SettingsRecord r;
    const std::int64_t t0 = SteadyMs();
    EXPECT_EQ(Load(r), 1);   // the model read's exchange failed
    const std::int64_t took = SteadyMs() - t0;
    // Three attempts of 1000 ms each; generous above for a loaded machine.
    EXPECT_GE(took, 3000);
    EXPECT_LT(took, 8000);
    EXPECT_EQ(emulator->Stats().silenced, 3u);
    EXPECT_EQ(S().GetTC_Type(), "");
    emulator->GoSilentFor(0);   // cable back
    EXPECT_EQ(Load(r), 0);
}

// Guards against the timed silence of a fault SPEC not starting, or never ending.
TEST_F(EmulatorOverPty, TimedSilenceFromTheSpecEnds) {
    Start();
    FaultPlan plan;
    std::string error;
    // Silent for 1.8 s from now: the first attempt (and usually the second)
    // goes unanswered, the third starts at least 2 s later and is answered.
    ASSERT_TRUE(ParseFaultSpec("silent=0:1800", plan, error)) << error;
    emulator->SetFaults(plan);
    SettingsRecord r;
    EXPECT_EQ(Load(r), 0);
    EXPECT_GE(emulator->Stats().silenced, 1u);
    EXPECT_LE(emulator->Stats().silenced, 2u);

    ASSERT_TRUE(ParseFaultSpec("silent=0", plan, error)) << error;   // for ever
    emulator->SetFaults(plan);
    EXPECT_EQ(Load(r), 1);
}

// Guards against a sample read during a silence blocking the logging loop, or the link not coming back.
TEST_F(EmulatorOverPty, SampleReadFailsOnceAndRecoversAfterSilence) {
    Start();
    auto service = Service();
    bool wasWriteEnabled = false;
    ASSERT_EQ(service->Online(wasWriteEnabled), 0);
    emulator->GoSilentFor(60000);
    bool at = false;
    float pv = 0, sp = 0, mv = 0;
    const std::int64_t t0 = SteadyMs();
    EXPECT_EQ(service->LoadLoggingDatas(at, pv, sp, mv, false), 1);
    const std::int64_t took = SteadyMs() - t0;
    EXPECT_GE(took, 1000);   // one attempt, no retries
    EXPECT_LT(took, 2900);
    EXPECT_EQ(emulator->Stats().silenced, 1u);
    emulator->GoSilentFor(0);
    EXPECT_EQ(service->LoadLoggingDatas(at, pv, sp, mv, true), 0);
    EXPECT_FLOAT_EQ(pv, 25.0f);
    EXPECT_EQ(service->Offline(wasWriteEnabled), 0);
}

// Guards against noise bytes before an answer failing the exchange (each such answer cost a retry, and a sample read).
TEST_F(EmulatorOverPty, NoiseBeforeEveryAnswerCostsNoRetry) {
    Start();
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseFaultSpec("garbage=1:6", plan, error)) << error;
    emulator->SetFaults(plan);
    SettingsRecord r;
    ASSERT_EQ(Load(r), 0);
    EXPECT_FLOAT_EQ(r.I, 233.0f);
    // Model read, two list reads, the option read: each answered once, noise first.
    const EmulatorStats stats = emulator->Stats();
    EXPECT_EQ(stats.requests, 4u);
    EXPECT_EQ(stats.garbage, 4u);
}

// Guards against a power-cycled controller or another device on the path passing for the controller of the run.
TEST_F(EmulatorOverPty, RestartAndSwapFaultsShowAfterAReopen) {
    Start();
    auto service = Service();
    bool wasWriteEnabled = false;
    ASSERT_EQ(service->Online(wasWriteEnabled), 0);
    LoggingReadout readout;
    ASSERT_EQ(service->LoadLoggingSample(readout, false), 0);
    EXPECT_TRUE(readout.writeEnabled);

    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseFaultSpec("restart=0", plan, error)) << error;
    emulator->SetFaults(plan);
    ASSERT_EQ(service->LoadLoggingSample(readout, true), 0);
    EXPECT_FALSE(readout.writeEnabled);
    EXPECT_FALSE(C().Snapshot().running);

    ASSERT_TRUE(ParseFaultSpec("swap=0", plan, error)) << error;
    emulator->SetFaults(plan);
    const std::uint64_t before = emulator->Stats().requests;
    EXPECT_EQ(service->LoadLoggingSample(readout, true), -12);
    EXPECT_EQ(emulator->Stats().requests, before + 1);   // the model read only
    EXPECT_EQ(C().Model(), kOtherModel);
}

// Guards against an unsupported model number being accepted or remembered.
TEST_F(EmulatorOverPty, UnsupportedModelIsRefused) {
    Start();
    FaultPlan plan;
    plan.badModel = true;
    emulator->SetFaults(plan);
    SettingsRecord r;
    EXPECT_EQ(Load(r), -11);
    EXPECT_EQ(S().GetTC_Type(), "");
}

struct StateCase {
    const char* spec;
    int SettingsRecord::*field;
    int value;
};

// Guards against the refused settings combinations not reaching the tool as the settings page would see them.
TEST_F(EmulatorOverPty, RefusedSettingsCombinationsAreReported) {
    const StateCase cases[] = {
        {"onoff", &SettingsRecord::PID_OnOff, 0},
        {"heatcool", &SettingsRecord::Standard_HeatCool, 1},
        {"direct", &SettingsRecord::Direct_Reverse, 1},
        {"st", &SettingsRecord::ST, 1},
        {"event", &SettingsRecord::EV1, 1},
        {"event", &SettingsRecord::EventInput1_Fitted, 1},
        {"analog", &SettingsRecord::Sensor_Type, 25},
    };
    Start();
    for (const StateCase& k : cases) {
        FaultPlan plan;
        std::string error;
        ASSERT_TRUE(ParseFaultSpec(k.spec, plan, error));
        emulator->SetFaults(plan);
        SettingsRecord r;
        ASSERT_EQ(Load(r), 0) << k.spec;
        EXPECT_EQ(r.*k.field, k.value) << k.spec;
    }
}

// Guards against Start/Stop leaking the device or failing when repeated.
TEST_F(EmulatorOverPty, StartAndStopAreRepeatable) {
    Start();
    EXPECT_EQ(emulator->Start(), 0);   // already running
    const std::string first = emulator->SlavePath();
    emulator->Stop();
    emulator->Stop();
    EXPECT_FALSE(emulator->IsRunning());
    EXPECT_EQ(emulator->SlavePath(), "");
    SettingsRecord r;
    EXPECT_NE(Load(r), 0);   // nothing answers any more
    Start();
    EXPECT_EQ(Load(r), 0);
}

}  // namespace
