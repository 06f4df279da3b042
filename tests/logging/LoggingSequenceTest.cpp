// The logging sequence driven to its end in virtual time (a session on a
// manual clock) against the scripted plant.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

using Phases = std::vector<int>;

class LoggingSequence : public LoggingFixture {
protected:
    LoggingRunResult Run() {
        CLoggingSession session(clock, Factory(), &recorder);
        m_Session = &session;
        LoggingRunResult r = session.Run();
        m_Session = nullptr;
        return r;
    }
    // The running session (inside Run only), for hooks that stop or skip it.
    CLoggingSession* m_Session = nullptr;

    // Time texts of the data lines of a log file.
    static std::set<std::string> TimesIn(const std::string& path) {
        std::set<std::string> out;
        for (const auto& fields : ReadLogLines(path)) out.insert(fields.at(1));
        return out;
    }
    static std::vector<std::string> TimeTexts(const std::vector<LoggingSample>& samples) {
        std::vector<std::string> out;
        for (const LoggingSample& s : samples) out.push_back(logging::FormatLogTime(s.localTime));
        return out;
    }
    static std::vector<std::string> FileTimes(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& fields : ReadLogLines(path)) out.push_back(fields.at(1));
        return out;
    }
};

// Guards against a wrong phase order, samples in the wrong file or lost, and the controller left running.
TEST_F(LoggingSequence, FullRunWithAtWritesBothLogsAndEndsSafe) {
    const LoggingRunResult r = Run();

    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 5}));
    EXPECT_EQ(r.atLogPath, AtLogPath());
    EXPECT_EQ(r.dataLogPath, DataLogPath());

    // Each log holds exactly the samples of its phase, in sampling order.
    const auto atSamples = recorder.SamplesOf(LOGGING_PHASE_AT);
    const auto risingSamples = recorder.SamplesOf(LOGGING_PHASE_RISING);
    ASSERT_GE(atSamples.size(), 60u);
    ASSERT_GT(risingSamples.size(), 20u);
    EXPECT_EQ(FileTimes(AtLogPath()), TimeTexts(atSamples));
    EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(risingSamples));
    EXPECT_EQ(r.atRecords, static_cast<long>(atSamples.size()));
    EXPECT_EQ(r.dataRecords, static_cast<long>(risingSamples.size()));
    EXPECT_EQ(r.writeFailures, 0);

    // Nothing of the settling phase reaches a file.
    const auto settling = recorder.SamplesOf(LOGGING_PHASE_START);
    ASSERT_FALSE(settling.empty());
    const std::set<std::string> atTimes = TimesIn(AtLogPath());
    const std::set<std::string> dataTimes = TimesIn(DataLogPath());
    for (const std::string& t : TimeTexts(settling)) {
        EXPECT_EQ(atTimes.count(t), 0u) << t;
        EXPECT_EQ(dataTimes.count(t), 0u) << t;
    }

    // A data line carries date, time, SP, PV and MV of its sample.
    const auto lines = ReadLogLines(DataLogPath());
    EXPECT_EQ(lines.front().at(0), "2024/05/01");
    EXPECT_EQ(lines.back().at(2), "150");

    // SP_AT, then SP_Start when AT ended, then SP_Rising after the baseline.
    ASSERT_EQ(plant.spWrites.size(), 3u);
    EXPECT_EQ(plant.spWrites[0].second, 100.0);
    EXPECT_EQ(plant.spWrites[1].second, 100.0);
    EXPECT_EQ(plant.spWrites[2].second, 150.0);
    EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpAtExecute), plant.ops.end());

    // The PID in effect is stored in seconds.
    EXPECT_DOUBLE_EQ(S().GetLogP(), 8.0);
    EXPECT_DOUBLE_EQ(S().GetLogI(), 30.0);
    EXPECT_DOUBLE_EQ(S().GetLogD(), 10.0);

    ExpectControllerSafe(true);
}

// Guards against running AT anyway, or sampling before SP_Start has been written, when AT is off.
TEST_F(LoggingSequence, WithoutAtStartsSettlingAfterWritingSpStart) {
    S().SetATDataFlg(false);
    const LoggingRunResult r = Run();

    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 2, 3, 5}));
    EXPECT_EQ(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpAtExecute), plant.ops.end());
    EXPECT_TRUE(r.atLogPath.empty());
    EXPECT_FALSE(ProjectFileExists(AtLogPath()));
    ASSERT_FALSE(plant.spWrites.empty());
    EXPECT_EQ(plant.spWrites[0].second, 100.0);

    // The SP_Start write comes before the first sample read.
    const std::vector<std::string> commands = line.Commands();
    const auto spWrite = std::find_if(commands.begin(), commands.end(),
                                      [](const std::string& c) { return c.rfind("0102C10003", 0) == 0; });
    const auto firstRead = std::find(commands.begin(), commands.end(), "0104C0000100C0000000C1000300C0000400");
    ASSERT_NE(spWrite, commands.end());
    ASSERT_NE(firstRead, commands.end());
    EXPECT_LT(spWrite - commands.begin(), firstRead - commands.begin());
    ExpectControllerSafe(true);
}

// Guards against SKIP cutting the AT short, or being ignored once settling has begun.
TEST_F(LoggingSequence, SkipDuringAtActsOnlyOnceSettlingBegins) {
    plant.atDurationMs = 30000;
    recorder.onPhase = [this](int phase) {
        if (phase == LOGGING_PHASE_AT && m_Session) m_Session->RequestSkip();
    };
    const LoggingRunResult r = Run();

    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 5}));
    EXPECT_GE(recorder.PhaseMs(LOGGING_PHASE_START) - recorder.PhaseMs(LOGGING_PHASE_AT), 30000);
    EXPECT_EQ(recorder.PhaseMs(LOGGING_PHASE_RISING) - recorder.PhaseMs(LOGGING_PHASE_START), 1000);
}

struct SettleCase {
    const char* name;
    bool excursion;            // PV leaves the band for one sample 15 s after SP_Start
    std::int64_t risingAfterMs;
};

class SettlingTime : public LoggingSequence, public testing::WithParamInterface<SettleCase> {};

// Guards against the settling time running on across a PV excursion out of the band.
TEST_P(SettlingTime, RestartsWhenPvReentersTheBand) {
    const SettleCase& c = GetParam();
    S().SetATDataFlg(false);
    // I = 30 s -> adjust period 20 s; band 99..101 around SP_Start 100.
    plant.script = [this, &c](std::int64_t now) -> std::optional<double> {
        const std::int64_t t0 = plant.SpWrittenAt(100.0);
        if (t0 < 0 || plant.SpWrittenAt(150.0) >= 0) return std::nullopt;
        const std::int64_t dt = now - t0;
        if (c.excursion && dt >= 15000 && dt < 16000) return 103.0;
        return 100.0;
    };
    Run();
    const std::int64_t t0 = plant.spWrites.at(0).first;
    EXPECT_EQ(recorder.PhaseMs(LOGGING_PHASE_RISING) - t0, c.risingAfterMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettlingTime,
                         testing::Values(SettleCase{"SteadyInBand", false, 21000},   // "more than" 20 s
                                         SettleCase{"OneExcursion", true, 37000}),   // re-entered at 16 s
                         [](const testing::TestParamInfo<SettleCase>& i) { return std::string(i.param.name); });

// Guards against a wrong 63 % point or watching time (6 x the time to reach it).
TEST_F(LoggingSequence, WatchingLastsSixTimesTheTimeToTheReferPoint) {
    ASSERT_TRUE(S().SetSensor_Type(1));   // tenths: PV 100.5
    S().SetATDataFlg(false);
    plant.script = [this](std::int64_t now) -> std::optional<double> {
        const std::int64_t step = plant.SpWrittenAt(150.0);
        if (step < 0) return 100.0;
        // The refer point is taken one sample after the step; PV first
        // exceeds 131.685 200 s after that.
        return now - step < 201000 ? 100.5 : 132.0;
    };
    Run();
    const std::int64_t step = plant.SpWrittenAt(150.0);
    ASSERT_GE(step, 0);

    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    const auto watching = std::find_if(rising.begin(), rising.end(), [](const LoggingSample& s) {
        return s.progress.risingSubPhase == RISINNG_PHASE_WATCHING;
    });
    ASSERT_NE(watching, rising.end());
    EXPECT_NEAR(watching->progress.referThermo, 131.685, 1e-9);
    EXPECT_EQ(watching->progress.targetMs, 1200000);
    EXPECT_EQ(recorder.PhaseMs(LOGGING_PHASE_EXIT) - step, (201 + 1201) * 1000);
}

struct StepCase {
    const char* name;
    double spStart, spRising;
};

class StepDirection : public LoggingSequence, public testing::WithParamInterface<StepCase> {};

// Guards against a falling step never completing (the 63 % test done as for a rising one).
TEST_P(StepDirection, CompletesWhenPvPassesTheReferPoint) {
    const StepCase& c = GetParam();
    S().SetATDataFlg(false);
    S().SetSP_Start(c.spStart);
    S().SetSP_Rising(c.spRising);
    plant.pv = c.spStart;
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);

    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    const auto first = std::find_if(rising.begin(), rising.end(), [](const LoggingSample& s) {
        return s.progress.risingSubPhase == RISINNG_PHASE_WATCHING;
    });
    ASSERT_NE(first, rising.end());
    ASSERT_NE(first, rising.begin());
    const double refer = first->progress.referThermo;
    if (c.spRising > c.spStart) {
        EXPECT_GT(first->pv, refer);
        EXPECT_LE((first - 1)->pv, refer);
    } else {
        EXPECT_LT(first->pv, refer);
        EXPECT_GE((first - 1)->pv, refer);
    }
    ExpectControllerSafe(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepDirection,
                         testing::Values(StepCase{"Rising", 100.0, 150.0}, StepCase{"Falling", 150.0, 100.0}),
                         [](const testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

struct StopCase {
    const char* name;
    int stopInPhase;
    Phases expected;
};

class UserStop : public LoggingSequence, public testing::WithParamInterface<StopCase> {};

// Guards against a user stop leaving the controller running, losing buffered data, or posting phase 4 wrongly.
TEST_P(UserStop, EndsSafelyAndPostsPhase4OnlyInRising) {
    const StopCase& c = GetParam();
    plant.atDurationMs = 10000;
    // A user stop sends STOP even when a normal end would leave the controller running.
    S().SetStopControl(false);
    int seen = 0;
    recorder.onSample = [this, &c, &seen](const LoggingSample& s) {
        if (s.phase == c.stopInPhase && ++seen == 5 && m_Session) m_Session->RequestStop();
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    EXPECT_EQ(recorder.PhaseList(), c.expected);
    if (c.stopInPhase == LOGGING_PHASE_RISING) {
        EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_RISING)));
    } else {
        EXPECT_TRUE(r.dataLogPath.empty());
        EXPECT_FALSE(ProjectFileExists(DataLogPath()));
    }
    EXPECT_EQ(FileTimes(AtLogPath()), TimeTexts(recorder.SamplesOf(LOGGING_PHASE_AT)));
    ExpectControllerSafe(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserStop,
                         testing::Values(StopCase{"WhileSettling", LOGGING_PHASE_START, {0, 1, 2}},
                                         StopCase{"WhileRising", LOGGING_PHASE_RISING, {0, 1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// Guards against a stop requested while the run was being started (Ctrl-C during Online) being lost.
TEST_F(LoggingSequence, StopRequestedBeforeTheStartEndsTheRunAtOnce) {
    CLoggingSession session(clock, Factory(), &recorder);
    session.RequestStop();
    const LoggingRunResult r = session.Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1}));
    EXPECT_LE(recorder.SampleCount(), 1u);
    ExpectControllerSafe(true);
}

// Guards against a lost answer ending the run, recording garbage, or the next read not reconnecting.
TEST_F(LoggingSequence, DroppedAnswerReusesLastValuesAndReconnects) {
    S().SetATDataFlg(false);
    int risingSeen = 0;
    recorder.onSample = [this, &risingSeen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_RISING && ++risingSeen == 3) plant.dropSampleReads = 1;
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);

    const auto rising = recorder.SamplesOf(LOGGING_PHASE_RISING);
    ASSERT_GT(rising.size(), 5u);
    EXPECT_TRUE(rising[2].fresh);
    EXPECT_FALSE(rising[3].fresh);
    EXPECT_EQ(rising[3].pv, rising[2].pv);
    EXPECT_EQ(rising[3].sp, rising[2].sp);
    EXPECT_EQ(rising[3].mv, rising[2].mv);
    EXPECT_TRUE(rising[4].fresh);
    // Every sample, the repeated one included, is in the data log.
    EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(rising));

    // The read after the failed one first closes and reopens the port, and
    // identifies the controller on it before reading.
    const std::string read = "0104C0000100C0000000C1000300C0000400";
    std::vector<std::string> tail;
    for (const std::string& e : line.log)
        if (e[0] != '+') tail.push_back(e);
    int reconnects = 0;
    for (size_t k = 3; k < tail.size(); ++k)
        if (tail[k] == read && tail[k - 1] == "05A0" && tail[k - 2] == "CONNECT" && tail[k - 3] == "DISCONNECT")
            ++reconnects;
    EXPECT_EQ(reconnects, 1);
    ExpectControllerSafe(true);
}

struct RefusedCase {
    const char* name;
    double refusedSp;
    Phases expected;
};

class RefusedSpWrite : public LoggingSequence, public testing::WithParamInterface<RefusedCase> {};

// Guards against a refused SP write going unnoticed or leaving the controller heating.
TEST_P(RefusedSpWrite, EndsTheRunWithAnErrorAndLeavesControllerSafe) {
    const RefusedCase& c = GetParam();
    S().SetSP_Start(90.0);
    plant.atDurationMs = 10000;
    plant.refuse = [&c](const q7r::ParsedCommand& cmd) {
        return cmd.kind == q7r::ParsedCommand::kWriteOne && cmd.variables[0] == q7r::kSP &&
               cmd.values[0] == static_cast<std::int32_t>(c.refusedSp);
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, 1);
    EXPECT_EQ(recorder.errors, (std::vector<int>{1}));
    EXPECT_EQ(recorder.PhaseList(), c.expected);
    EXPECT_TRUE(recorder.messages.empty());
    ExpectControllerSafe(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSpWrite,
                         testing::Values(RefusedCase{"SpStartWhenAtEnds", 90.0, {0, 1}},
                                         RefusedCase{"SpRisingAfterBaseline", 150.0, {0, 1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

struct LimitCase {
    const char* name;
    bool stopControl;
};

class RisingLimit : public LoggingSequence, public testing::WithParamInterface<LimitCase> {};

// Guards against a response that never reaches the 63 % point logging for ever, and against ignoring StopControl.
TEST_P(RisingLimit, EndsAfter60000SecondsAsConfigured) {
    const LimitCase& c = GetParam();
    S().SetATDataFlg(false);
    ASSERT_TRUE(S().SetLogInterval(100));
    S().SetStopControl(c.stopControl);
    plant.script = [](std::int64_t) -> std::optional<double> { return 100.0; };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 2, 3, 5}));
    const std::int64_t rising = recorder.PhaseMs(LOGGING_PHASE_RISING);
    const std::int64_t exit = recorder.PhaseMs(LOGGING_PHASE_EXIT);
    EXPECT_GT(exit - rising, 60000000);
    EXPECT_LE(exit - rising, 60000000 + 2 * 100000);
    ExpectControllerSafe(c.stopControl);
}

INSTANTIATE_TEST_SUITE_P(Cases, RisingLimit,
                         testing::Values(LimitCase{"StopTheController", true}, LimitCase{"LeaveItRunning", false}),
                         [](const testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// Guards against a normal end with StopControl off still switching the controller to STOP.
TEST_F(LoggingSequence, NormalEndWithoutStopControlLeavesControllerRunning) {
    S().SetStopControl(false);
    plant.SetWriteEnabled(true);
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    ExpectControllerSafe(false, true);
}

struct FailedStartCase {
    const char* name;
    bool at;
    bool refuseWrites;   // else the AT execute operation is refused
    bool preFailed;
};

class FailedStart : public LoggingSequence, public testing::WithParamInterface<FailedStartCase> {};

// Guards against a failed start leaving the controller in RUN with write enable on (both set by
// Online): the page calls nothing more after a failed LoggingPre or LoggingStart.
TEST_P(FailedStart, LeavesControllerSafe) {
    const FailedStartCase& c = GetParam();
    S().SetATDataFlg(c.at);
    plant.refuse = [&c](const q7r::ParsedCommand& cmd) {
        if (c.refuseWrites) return cmd.kind == q7r::ParsedCommand::kWriteOne;
        return cmd.kind == q7r::ParsedCommand::kOperation && cmd.operation == q7r::kOpAtExecute;
    };
    CLoggingManager manager(&recorder, clock, Factory());
    manager.SetStepped(true);
    int rc = manager.LoggingPre();
    EXPECT_EQ(rc != 0, c.preFailed);
    if (rc == 0) rc = manager.LoggingStart();
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(manager.IsAnyRunning());
    EXPECT_FALSE(manager.ComThread().IsOnline());
    EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpRun), plant.ops.end());
    ExpectControllerSafe(true);
    EXPECT_TRUE(recorder.messages.empty());
}

// Guards against the session reporting a failed start as a run.
TEST_F(LoggingSequence, SessionReportsAFailedStart) {
    plant.refuse = [](const q7r::ParsedCommand& cmd) { return cmd.kind == q7r::ParsedCommand::kWriteOne; };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kNotStarted);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.preFailed);
    EXPECT_EQ(recorder.SampleCount(), 0u);
    EXPECT_TRUE(r.atLogPath.empty());
    ExpectControllerSafe(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStart,
                         testing::Values(FailedStartCase{"AtExecuteRefused", true, false, true},
                                         FailedStartCase{"SpAtWriteRefused", true, true, true},
                                         FailedStartCase{"SpStartWriteRefusedWithoutAt", false, true, false}),
                         [](const testing::TestParamInfo<FailedStartCase>& i) { return std::string(i.param.name); });

struct StopFailureCase {
    const char* name;
    const char* refusedOp;
    int message;
};

class StopFailure : public LoggingSequence, public testing::WithParamInterface<StopFailureCase> {};

// Guards against a failed STOP or AT cancel going unreported, skipping the rest of the safe end, or leaving the worker alive.
TEST_P(StopFailure, IsReportedAndTheRestIsStillDone) {
    const StopFailureCase& c = GetParam();
    plant.atDurationMs = 3600000;   // AT still running at the stop
    plant.refuse = [&c](const q7r::ParsedCommand& cmd) {
        return cmd.kind == q7r::ParsedCommand::kOperation && cmd.operation == c.refusedOp;
    };
    recorder.onSample = [this](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_AT && m_Session) m_Session->RequestStop();
    };
    CLoggingSession session(clock, Factory(), &recorder);
    m_Session = &session;
    const LoggingRunResult r = session.Run();
    m_Session = nullptr;
    EXPECT_EQ(r.messages, (std::vector<int>{c.message}));
    EXPECT_FALSE(session.Manager().IsAnyRunning());
    // Both commands were sent whichever failed; write enable restored, port closed.
    EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpStop), plant.ops.end());
    EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpAtCancel), plant.ops.end());
    EXPECT_FALSE(plant.WriteEnabled());
    EXPECT_EQ(line.openPorts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopFailure,
    testing::Values(StopFailureCase{"StopRefused", q7r::kOpStop, kMsgCannotStopController},
                    StopFailureCase{"AtCancelRefused", q7r::kOpAtCancel, kMsgCommunicationError}),
    [](const testing::TestParamInfo<StopFailureCase>& i) { return std::string(i.param.name); });

// Guards against a failed first read of the AT phase ending the AT (no indication yet) and recording zeros.
TEST_F(LoggingSequence, FailedFirstReadDuringAtNeitherEndsAtNorRecordsZeros) {
    plant.dropSampleReads = 1;
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    ASSERT_GE(plant.atStartMs, 0);
    EXPECT_GE(recorder.PhaseMs(LOGGING_PHASE_START) - plant.atStartMs, plant.atDurationMs);
    ASSERT_FALSE(recorder.samples.empty());
    EXPECT_TRUE(recorder.samples.front().fresh);
    for (const auto& fields : ReadLogLines(AtLogPath())) EXPECT_NE(fields.at(3), "0");
}

// Guards against records left in the buffers by an earlier run landing in this run's log.
TEST_F(LoggingSequence, LeftoversOfAnEarlierRunAreNotWritten) {
    CLoggingSession session(clock, Factory(), &recorder);
    LogBufferRecord stale{clock.LocalNow(), -5.0, 0.0, -5.0};
    stale.time.hour = 3;
    session.Manager().Buffers().Append(LOGGING_PHASE_AT, stale);
    session.Manager().Buffers().Append(LOGGING_PHASE_RISING, stale);
    ASSERT_EQ(session.Run().end, LoggingRunResult::kCompleted);
    for (const std::string& path : {AtLogPath(), DataLogPath()})
        for (const auto& fields : ReadLogLines(path)) EXPECT_NE(fields.at(1).substr(0, 2), "03") << path;
}

// Guards against STOP going out on a dead port after the last sample read failed.
TEST_F(LoggingSequence, StopAfterFailedReadReconnectsBeforeStopping) {
    S().SetATDataFlg(false);
    int seen = 0;
    recorder.onSample = [this, &seen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_START && ++seen == 3) plant.dropSampleReads = 1;
        if (!s.fresh && m_Session) m_Session->RequestStop();
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    EXPECT_TRUE(r.messages.empty());
    std::vector<std::string> events;
    for (const std::string& e : line.log)
        if (e[0] != '+') events.push_back(e);
    const auto stop = std::find(events.begin(), events.end(), "30050101");
    ASSERT_NE(stop, events.end());
    // DISCONNECT, CONNECT, a sample read, then STOP.
    ASSERT_GE(stop - events.begin(), 3);
    EXPECT_EQ(*(stop - 3), "DISCONNECT");
    EXPECT_EQ(*(stop - 2), "CONNECT");
    ExpectControllerSafe(true);
}

// An observer whose sample notification throws.
class CThrowingObserver : public CRecorder {
public:
    using CRecorder::CRecorder;
    void OnLoggingSample(const LoggingSample& s) override {
        CRecorder::OnLoggingSample(s);
        if (samples.size() == 3) throw std::runtime_error("observer failed");
    }
};

// Guards against an exception on the worker killing the process or ending the run with the controller heating.
TEST_F(LoggingSequence, ExceptionOnTheWorkerEndsTheRunSafely) {
    CThrowingObserver observer(clock);
    CLoggingManager manager(&observer, clock, Factory());
    manager.SetStepped(true);
    ASSERT_EQ(manager.LoggingPre(), 0);
    ASSERT_EQ(manager.LoggingStart(), 0);
    for (int k = 0; k < 10 && observer.errors.empty(); ++k) {
        manager.ComThread().Step();
        clock.Advance(1000);
    }
    EXPECT_EQ(observer.errors, (std::vector<int>{-9999}));
    // Later steps see the stop request and do nothing.
    const size_t samples = observer.samples.size();
    manager.ComThread().Step();
    EXPECT_EQ(observer.samples.size(), samples);
    manager.LoggingStop();
    EXPECT_FALSE(manager.IsAnyRunning());
    ExpectControllerSafe(true);
}

// Guards against the destructor of a running manager leaving the controller as the run had it.
TEST_F(LoggingSequence, DestroyingARunningManagerLeavesControllerSafe) {
    {
        CLoggingManager manager(&recorder, clock, Factory());
        manager.SetStepped(true);
        ASSERT_EQ(manager.LoggingPre(), 0);
        ASSERT_EQ(manager.LoggingStart(), 0);
        manager.ComThread().Step();
        EXPECT_TRUE(plant.running);
    }
    ExpectControllerSafe(true);
}

}  // namespace

namespace {

// Guards against a new logging interval from the graph settings that the
// run going on ignores, or that is taken before it is given.
TEST_F(LoggingSequence, NewPeriodDuringTheRunSpacesTheFollowingSamples) {
    S().SetATDataFlg(false);
    CLoggingSession session(clock, Factory(), &recorder);
    size_t changedAt = 0;
    recorder.onSample = [&](const LoggingSample&) {
        if (changedAt == 0 && recorder.samples.size() == 5) {
            session.Manager().SetPeriodMs(5000);
            changedAt = recorder.samples.size();
        }
        if (recorder.samples.size() == 12) session.RequestStop();
    };
    session.Run();
    ASSERT_GE(recorder.samples.size(), 12u);
    for (size_t i = 1; i < 12; ++i) {
        const std::int64_t gap = recorder.samples[i].calendarSeconds - recorder.samples[i - 1].calendarSeconds;
        // The wait already begun when the period changed keeps the old length.
        EXPECT_EQ(gap, i <= changedAt ? 1 : 5) << i;
    }
    session.Manager().SetPeriodMs(0);   // ignored
    EXPECT_EQ(session.Manager().GetPeriodMs(), 5000);
}

}  // namespace
