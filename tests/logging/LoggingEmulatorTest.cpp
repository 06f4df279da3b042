// Whole logging experiments against the virtual controller: in virtual
// time (stepped session, manual clock, in-process line) and over a
// pseudo-terminal with a scaled clock (worker threads, as the tool runs).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "comm/emulator/Emulator.h"
#include "comm/emulator/InProcessPort.h"
#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;
using varnex::emu::InProcessLine;
using varnex::emu::InProcessPortFactory;

namespace {

using Phases = std::vector<int>;

std::vector<std::string> TimeTexts(const std::vector<LoggingSample>& samples) {
    std::vector<std::string> out;
    for (const LoggingSample& s : samples) out.push_back(logging::FormatLogTime(s.localTime));
    return out;
}

std::vector<std::string> FileTimes(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& fields : ReadLogLines(path)) out.push_back(fields.at(1));
    return out;
}

// The conditions of the experiments (the default bench oven of the emulator).
void SetConditions(CSettingData& s, const std::string& folder) {
    s.SetWorkFolder(folder);
    s.SetProjectPrefix("PJ1");
    ASSERT_TRUE(s.SetSensor_Type(5));   // the emulator's default input type
    ASSERT_TRUE(s.SetLogInterval(1));
    s.SetATDataFlg(true);
    s.SetSP_AT(100.0);
    s.SetSP_Start(100.0);
    s.SetSP_Rising(150.0);
    s.SetStopControl(true);
}

class LoggingOnEmulator : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        SetConditions(S(), folder.Path());
    }
    ComServiceFactory Factory() {
        return [this] { return std::make_unique<CComService>(InProcessPortFactory(line), clock); };
    }
    LoggingRunResult Run() {
        CLoggingSession session(clock, Factory(), &recorder);
        m_Session = &session;
        LoggingRunResult r = session.Run();
        m_Session = nullptr;
        return r;
    }
    std::string AtLogPath() const { return folder.Path() + "/PJ1_Log_AT.csv"; }
    std::string DataLogPath() const { return folder.Path() + "/PJ1_Log_data.csv"; }
    void ExpectControllerSafe(bool stopped) {
        const emu::ControllerSnapshot s = controller.Snapshot();
        EXPECT_EQ(s.running, !stopped);
        EXPECT_FALSE(s.atRunning);
        EXPECT_FALSE(s.writeEnabled);   // off before the run
        EXPECT_EQ(line.openPorts, 0);
    }
    void ExpectLogsHoldTheirPhases(const LoggingRunResult& r) {
        EXPECT_EQ(FileTimes(AtLogPath()), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_AT)));
        if (!r.dataLogPath.empty()) {
            EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_RISING)));
        }
        std::set<std::string> written;
        for (const std::string& path : {AtLogPath(), DataLogPath()})
            for (const std::string& t : FileTimes(path)) written.insert(t);
        for (const std::string& t : TimeTexts(recorder.SamplesOf(LOGGING_PHASE_START)))
            EXPECT_EQ(written.count(t), 0u) << "settling sample " << t << " in a log";
    }

    CTempFolder folder;
    CManualClock clock{LocalMs(2024, 5, 1, 9, 0, 0, 0)};
    emu::CVirtualController controller{clock};
    InProcessLine line{controller};
    CRecorder recorder{clock};
    CLoggingSession* m_Session = nullptr;
};

// Guards against a real AT never being noticed as ended, a log missing samples, or the oven left heating.
TEST_F(LoggingOnEmulator, FullRunWithAt) {
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 5}));
    const auto at = recorder.SamplesOf(LOGGING_PHASE_AT);
    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    ASSERT_FALSE(at.empty());
    ASSERT_FALSE(rising.empty());
    EXPECT_TRUE(at.front().atRunning);
    EXPECT_FALSE(at.back().atRunning);   // the sample that noticed the end is still an AT sample
    ExpectLogsHoldTheirPhases(r);
    EXPECT_EQ(r.atRecords, static_cast<long>(at.size()));
    EXPECT_EQ(r.dataRecords, static_cast<long>(rising.size()));
    EXPECT_EQ(rising.back().sp, 150.0);
    // The PID the AT found is the PID in effect.
    const emu::ControllerSnapshot s = controller.Snapshot();
    EXPECT_EQ(s.atCompleted, 1);
    EXPECT_DOUBLE_EQ(S().GetLogP(), *controller.Variable(q7r::kP) / 10.0);
    EXPECT_DOUBLE_EQ(S().GetLogI(), *controller.Variable(q7r::kI));
    ExpectControllerSafe(true);
}

// Guards against sampling before SP_Start is in effect, or running AT anyway, when AT is off.
TEST_F(LoggingOnEmulator, WithoutAtStartsSettlingAfterWritingSpStart) {
    S().SetATDataFlg(false);
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 2, 3, 5}));
    ASSERT_FALSE(recorder.samples.empty());
    EXPECT_EQ(recorder.samples.front().sp, 100.0);
    EXPECT_EQ(controller.Snapshot().atCompleted, 0);
    EXPECT_TRUE(r.atLogPath.empty());
    EXPECT_FALSE(ProjectFileExists(AtLogPath()));
    ExpectLogsHoldTheirPhases(r);
    ExpectControllerSafe(true);
}

// Guards against SKIP being lost or acting later than the next step of the settling phase.
TEST_F(LoggingOnEmulator, SkipEndsSettlingAtTheNextStep) {
    S().SetATDataFlg(false);
    recorder.onSample = [this](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_START && m_Session) m_Session->RequestSkip();
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.SamplesOf(LOGGING_PHASE_START).size(), 2u);
    ExpectLogsHoldTheirPhases(r);
}

struct StopCase {
    const char* name;
    int stopInPhase;
    Phases expected;
};

class EmulatorStop : public LoggingOnEmulator, public testing::WithParamInterface<StopCase> {};

// Guards against a stop leaving the oven heating or the AT running, or phase 4 posted outside the rising phase.
TEST_P(EmulatorStop, EndsSafely) {
    const StopCase& c = GetParam();
    S().SetStopControl(false);   // a user stop sends STOP regardless
    int seen = 0;
    recorder.onSample = [this, &c, &seen](const LoggingSample& s) {
        if (s.phase == c.stopInPhase && ++seen == 30 && m_Session) m_Session->RequestStop();
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    EXPECT_EQ(recorder.PhaseList(), c.expected);
    EXPECT_TRUE(r.messages.empty());
    ExpectLogsHoldTheirPhases(r);
    ExpectControllerSafe(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmulatorStop,
                         testing::Values(StopCase{"DuringAt", LOGGING_PHASE_AT, {0, 1}},
                                         StopCase{"DuringSettling", LOGGING_PHASE_START, {0, 1, 2}},
                                         StopCase{"DuringRising", LOGGING_PHASE_RISING, {0, 1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// Guards against a falling step (cooling) never reaching its end.
TEST_F(LoggingOnEmulator, FallingStepCompletes) {
    S().SetATDataFlg(false);
    S().SetSP_Start(150.0);
    S().SetSP_Rising(100.0);
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    ASSERT_FALSE(rising.empty());
    EXPECT_GT(rising.front().pv, 140.0);
    EXPECT_LT(rising.back().pv, 125.0);
    ExpectLogsHoldTheirPhases(r);
    ExpectControllerSafe(true);
}

// Guards against one lost answer ending the run or the next read not reopening the port.
TEST_F(LoggingOnEmulator, DroppedAnswerMidRunIsSurvived) {
    S().SetATDataFlg(false);
    int seen = 0;
    int connectsAtDrop = 0;
    recorder.onSample = [this, &seen, &connectsAtDrop](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_RISING && ++seen == 100) {
            line.dropSampleReads = 1;
            connectsAtDrop = line.connects;
        }
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    ASSERT_GT(rising.size(), 102u);
    EXPECT_FALSE(rising[100].fresh);
    EXPECT_EQ(rising[100].pv, rising[99].pv);
    EXPECT_TRUE(rising[101].fresh);
    EXPECT_EQ(line.connects, connectsAtDrop + 1);   // one reopen, before the next read
    ExpectLogsHoldTheirPhases(r);
    ExpectControllerSafe(true);
}

// Guards against a set point the controller refuses at the step going unnoticed, or the oven left running.
TEST_F(LoggingOnEmulator, RefusedRisingSetPointEndsTheRunSafely) {
    S().SetATDataFlg(false);
    S().SetSP_Rising(5000.0);   // outside the input type's range: the controller refuses it
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, 1);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 2, 3, 4}));
    EXPECT_EQ(controller.Snapshot().sp, 100.0);
    ExpectControllerSafe(true);
}

// Guards against a pulled cable being logged for ever, or a short one ending the run.
TEST_F(LoggingOnEmulator, PulledCableEndsTheRunOnlyWhenItStaysOut) {
    struct Case {
        const char* name;
        int silentSamples;   // repeated samples before the cable is back (-1: never)
        LoggingRunResult::End end;
    };
    const Case cases[] = {{"back after a few seconds", 3, LoggingRunResult::kCompleted},
                          {"never back", -1, LoggingRunResult::kError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.samples.clear();
        line.silent = false;
        S().SetATDataFlg(false);
        int seen = 0;
        int repeated = 0;
        recorder.onSample = [this, &c, &seen, &repeated](const LoggingSample& s) {
            if (s.phase == LOGGING_PHASE_RISING && ++seen == 30) line.silent = true;
            if (!s.fresh && ++repeated == c.silentSamples) line.silent = false;
        };
        const LoggingRunResult r = Run();
        EXPECT_EQ(r.end, c.end);
        EXPECT_GT(r.repeatedSamples, 0);
        EXPECT_EQ(r.repeatedSamples, repeated);
        ExpectLogsHoldTheirPhases(r);
        if (c.end == LoggingRunResult::kCompleted) {
            ExpectControllerSafe(true);
        } else {
            EXPECT_EQ(r.errorCode, kComControllerSilent);
            EXPECT_EQ(r.safeStop.stop, SafetyResult::kFailed);
            EXPECT_TRUE(controller.Snapshot().running);   // out of reach
            EXPECT_EQ(line.openPorts, 0);
        }
    }
}

// Guards against logging on when the controller was power-cycled behind the run's back.
TEST_F(LoggingOnEmulator, PowerCycledControllerEndsTheRun) {
    S().SetATDataFlg(false);
    int seen = 0;
    recorder.onSample = [this, &seen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_START && ++seen == 5) {
            controller.PowerCycle();
            line.dropSampleReads = 1;   // the port drops out with it
        }
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, kComControllerChanged);
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kAcknowledged);
    ExpectControllerSafe(true);
}

}  // namespace

namespace {

// A quicker oven than the bench default (time constant 60 s, dead time 5 s),
// so that a whole experiment lasts a few minutes of controller time.
emu::ProcessParams QuickOven() {
    emu::ProcessParams p;
    p.gain = 300.0;
    p.timeConstant = 60.0;
    p.deadTime = 5.0;
    p.ambient = 25.0;
    return p;
}

// The tool as it runs: worker threads on a scaled clock, the real serial
// port code on the emulator's pseudo-terminal. The line keeps time-outs of
// at least 100 ms real (its own clock, 10 x), so a loaded machine does not
// turn scheduling delays into failed exchanges; the experiment and the oven
// run 100 x faster than real time.
class LoggingOverPty : public FreshStore {
protected:
    static constexpr double kScale = 100.0;
    static constexpr double kLineScale = 10.0;

    void SetUp() override {
        FreshStore::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        SetConditions(S(), folder.Path());
        emulator = std::make_unique<emu::CEmulator>(runClock, QuickOven());
        std::string step;
        ASSERT_EQ(emulator->Start(&step), 0) << step;
        UsePortPath(emulator->SlavePath());
    }
    void TearDown() override {
        emulator.reset();
        FreshStore::TearDown();
    }
    ComServiceFactory Factory() {
        return [this] { return std::make_unique<CComService>(SerialPortFactory(), lineClock); };
    }
    void ExpectControllerSafe() {
        const emu::ControllerSnapshot s = emulator->Controller().Snapshot();
        EXPECT_FALSE(s.running);
        EXPECT_FALSE(s.atRunning);
        EXPECT_FALSE(s.writeEnabled);
    }

    CTempFolder folder;
    CScaledClock runClock{kScale};
    CScaledClock lineClock{kLineScale};
    std::unique_ptr<emu::CEmulator> emulator;
    CRecorder recorder{runClock};
};

// Guards against the threaded run (workers, wake-ups, writers, real port) failing where the stepped one passes.
TEST_F(LoggingOverPty, FullRunWithAtOnScaledClock) {
    CLoggingSession session(runClock, Factory(), &recorder);
    session.SetTimeLimitMs(4 * 3600 * 1000);   // a hung run ends as a failure, not a hung test
    const LoggingRunResult r = session.Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 5}));
    EXPECT_EQ(FileTimes(r.atLogPath), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_AT)));
    EXPECT_EQ(FileTimes(r.dataLogPath), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_RISING)));
    EXPECT_GT(r.dataRecords, 10);
    EXPECT_EQ(emulator->Controller().Snapshot().atCompleted, 1);
    ExpectControllerSafe();
}

// Guards against a stop in the rising phase over the real port losing phase 4 or leaving the oven running.
TEST_F(LoggingOverPty, StopDuringRisingOnScaledClock) {
    CLoggingSession session(runClock, Factory(), &recorder);
    session.SetTimeLimitMs(4 * 3600 * 1000);
    int seen = 0;
    recorder.onSample = [&session, &seen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_RISING && ++seen == 10) session.RequestStop();
    };
    const LoggingRunResult r = session.Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 4}));
    EXPECT_EQ(FileTimes(r.dataLogPath), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_RISING)));
    ExpectControllerSafe();
}

}  // namespace
