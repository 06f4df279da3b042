// A logging run on a bad line, in virtual time against the scripted plant:
// a failed start, short silences, a controller that vanishes, is restarted
// or is replaced, and the account the run gives of its safe stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

using Phases = std::vector<int>;
using Cmd = q7r::ParsedCommand;

bool IsOperation(const Cmd& c, const char* op) { return c.kind == Cmd::kOperation && c.operation == op; }
bool IsSpWrite(const Cmd& c, std::int32_t raw) {
    return c.kind == Cmd::kWriteOne && c.variables[0] == q7r::kSP && c.values[0] == raw;
}
bool IsStatusRead(const Cmd& c) { return c.kind == Cmd::kReadOne && c.variables[0] == q7r::kStatus; }

class LoggingSafety : public LoggingFixture {
protected:
    LoggingRunResult Run() {
        CLoggingSession session(clock, Factory(), &recorder);
        session.SetLinkOptions(options);
        // A run that should have ended but did not fails here instead of hanging.
        session.SetTimeLimitMs(4LL * 3600 * 1000);
        m_Session = &session;
        LoggingRunResult r = session.Run();
        m_Session = nullptr;
        return r;
    }
    // Silent from the first request for which `start` is true, for `ms` (-1: for ever).
    void SilentFrom(std::function<bool(std::int64_t, const Cmd&)> start, std::int64_t ms) {
        plant.silent = [this, start, ms](std::int64_t now, const Cmd& c) {
            if (silentSince < 0 && start(now, c)) silentSince = now;
            return silentSince >= 0 && (ms < 0 || now < silentSince + ms);
        };
    }
    long NotFresh() const {
        return static_cast<long>(std::count_if(recorder.samples.begin(), recorder.samples.end(),
                                               [](const LoggingSample& s) { return !s.fresh; }));
    }
    std::vector<std::string> FileTimes(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& fields : ReadLogLines(path)) out.push_back(fields.at(1));
        return out;
    }
    std::vector<std::string> TimeTexts(int phase) const {
        std::vector<std::string> out;
        for (const LoggingSample& s : recorder.SamplesOf(phase)) out.push_back(logging::FormatLogTime(s.localTime));
        return out;
    }

    LoggingLinkOptions options;
    CLoggingSession* m_Session = nullptr;
    std::int64_t silentSince = -1;
};

// ---------------- A failed start ----------------

struct LostAnswerCase {
    const char* name;
    bool atRunningBefore;
    std::function<bool(const Cmd&)> lose;
    SafetyResult atCancel;
};

void PrintTo(const LostAnswerCase& c, std::ostream* os) { *os << c.name; }

class FailedGoingOnline : public LoggingSafety, public testing::WithParamInterface<LostAnswerCase> {};

// Guards against a going-online that failed after its RUN leaving the controller running with AT on.
TEST_P(FailedGoingOnline, LeavesTheControllerStopped) {
    const LostAnswerCase& c = GetParam();
    if (c.atRunningBefore) {
        plant.ctrl.status |= CFakeController::kBit23;
        plant.atStartMs = clock.NowMs();
        plant.atDurationMs = 3600000;
    }
    plant.loseAnswer = c.lose;
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kNotStarted);
    EXPECT_TRUE(r.preFailed);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpRun), plant.ops.end());
    ExpectControllerSafe(true);
    EXPECT_TRUE(r.safeStop.made);
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.safeStop.atCancel, c.atCancel);
    EXPECT_EQ(r.safeStop.writeEnable, SafetyResult::kAcknowledged);
    EXPECT_TRUE(r.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedGoingOnline,
    testing::Values(
        LostAnswerCase{"RunAnswerLost", false, [](const Cmd& c) { return IsOperation(c, q7r::kOpRun); },
                       SafetyResult::kNotRunning},
        LostAnswerCase{"AtCancelAnswerLost", true, [](const Cmd& c) { return IsOperation(c, q7r::kOpAtCancel); },
                       SafetyResult::kNotRunning}),
    [](const testing::TestParamInfo<LostAnswerCase>& i) { return std::string(i.param.name); });

// Guards against a failed going-online whose STOP cannot be delivered being reported as if it were safe.
TEST_F(LoggingSafety, FailedGoingOnlineThatCannotStopSaysSo) {
    plant.loseAnswer = [](const Cmd& c) { return IsOperation(c, q7r::kOpRun); };
    plant.refuse = [](const Cmd& c) { return IsOperation(c, q7r::kOpStop); };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kNotStarted);
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kFailed);
    EXPECT_FALSE(r.safeStop.Safe());
    EXPECT_EQ(r.messages, (std::vector<int>{kMsgCannotStopController}));
}

// ---------------- Short silences ----------------

// Guards against a few seconds of silence at the SP step ending the run (and its STOP failing in the same silence).
TEST_F(LoggingSafety, SilenceAtTheSetPointStepIsRiddenOut) {
    S().SetATDataFlg(false);
    SilentFrom([](std::int64_t, const Cmd& c) { return IsSpWrite(c, 150); }, 5000);
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 2, 3, 5}));
    EXPECT_TRUE(recorder.errors.empty());
    // The step was written once the line answered again.
    EXPECT_GE(plant.SpWrittenAt(150.0), silentSince + 5000);
    // The samples of the silence repeat the values before it, are marked and counted.
    EXPECT_GT(NotFresh(), 0);
    EXPECT_EQ(r.repeatedSamples, NotFresh());
    EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(LOGGING_PHASE_RISING));
    ExpectControllerSafe(true);
    EXPECT_TRUE(r.safeStop.Safe());
}

// Guards against the end of the AT (SP_Start write and PID read) during a silence ending the run.
TEST_F(LoggingSafety, SilenceWhenTheAtEndsIsRiddenOut) {
    plant.atDurationMs = 20000;
    SilentFrom([](std::int64_t, const Cmd& c) { return c.kind == Cmd::kReadMany && c.variables.size() == 3; }, 4000);
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kCompleted);
    EXPECT_EQ(recorder.PhaseList(), (Phases{0, 1, 2, 3, 5}));
    EXPECT_DOUBLE_EQ(S().GetLogI(), 30.0);
    ExpectControllerSafe(true);
}

// Guards against a STOP sent into a short silence being tried once and the controller left running.
TEST_F(LoggingSafety, SilenceAtTheUserStopIsRiddenOut) {
    S().SetATDataFlg(false);
    recorder.onSample = [this](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_RISING && m_Session && silentSince < 0) {
            SilentFrom([](std::int64_t, const Cmd&) { return true; }, 15000);
            m_Session->RequestStop();
        }
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kStopped);
    ExpectControllerSafe(true);
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.safeStop.writeEnable, SafetyResult::kAcknowledged);
    EXPECT_TRUE(r.messages.empty());
}

// ---------------- A controller that goes away ----------------

struct VanishCase {
    const char* name;
    std::int64_t silenceLimitMs;
};

void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class VanishedController : public LoggingSafety, public testing::WithParamInterface<VanishCase> {};

// Guards against a vanished controller being logged for ever with its last values.
TEST_P(VanishedController, EndsTheRunAfterTheSilenceLimit) {
    S().SetATDataFlg(false);
    options.silenceLimitMs = GetParam().silenceLimitMs;
    int seen = 0;
    recorder.onSample = [this, &seen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_RISING && ++seen == 5)
            SilentFrom([](std::int64_t, const Cmd&) { return true; }, -1);
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, kComControllerSilent);
    EXPECT_FALSE(r.timeLimitHit);
    // The run ended within one sample step (a reopen of 3 s at most) after
    // the limit, counted from the last answer.
    ASSERT_FALSE(plant.received.empty());
    ASSERT_EQ(recorder.errorMs.size(), 1u);
    const std::int64_t silentFor = recorder.errorMs[0] - plant.received.back().first;
    EXPECT_GE(silentFor, options.silenceLimitMs);
    EXPECT_LT(silentFor, options.silenceLimitMs + 4000);
    // What was logged is kept, the repeated samples with it, and they are counted.
    EXPECT_EQ(FileTimes(DataLogPath()), TimeTexts(LOGGING_PHASE_RISING));
    EXPECT_GT(r.repeatedSamples, 0);
    EXPECT_EQ(r.repeatedSamples, NotFresh());
    // The safety commands were tried until their bound and reported failed.
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kFailed);
    EXPECT_EQ(r.safeStop.atCancel, SafetyResult::kFailed);
    EXPECT_EQ(r.safeStop.writeEnable, SafetyResult::kFailed);
    EXPECT_EQ(r.messages, (std::vector<int>{kMsgCannotStopController}));
    EXPECT_EQ(line.openPorts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VanishedController,
                         testing::Values(VanishCase{"DefaultLimit", kControllerSilenceLimitMs},
                                         VanishCase{"ShorterLimit", 10000}),
                         [](const testing::TestParamInfo<VanishCase>& i) { return std::string(i.param.name); });

// Guards against logging on after the controller was restarted behind the run's back.
TEST_F(LoggingSafety, RestartedControllerEndsTheRun) {
    S().SetATDataFlg(false);
    int seen = 0;
    recorder.onSample = [this, &seen](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_START && ++seen == 3) {
            // The controller goes quiet for a moment and comes back power-cycled.
            SilentFrom([](std::int64_t, const Cmd&) { return true; }, 2500);
            plant.Restart();
        }
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, kComControllerChanged);
    // It is the same controller: the safe stop goes out to it.
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kAcknowledged);
    ExpectControllerSafe(true);
}

// Guards against commands meant for the controller going to another device that took over its port.
TEST_F(LoggingSafety, AnotherDeviceOnThePortIsSentNothing) {
    S().SetATDataFlg(false);
    options.safetyRetryMs = 5000;
    std::int64_t swappedAt = -1;
    int seen = 0;
    recorder.onSample = [this, &seen, &swappedAt](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_START && ++seen == 3) {
            plant.dropSampleReads = 1;   // the cable is pulled ...
            plant.ctrl.model = "Q7AR-T123456-XYZ";   // ... and another device answers on the path
            swappedAt = clock.NowMs();
        }
    };
    const LoggingRunResult r = Run();
    EXPECT_EQ(r.end, LoggingRunResult::kError);
    EXPECT_EQ(r.errorCode, -12);
    EXPECT_TRUE(r.safeStop.otherDevice);
    EXPECT_EQ(r.safeStop.stop, SafetyResult::kFailed);
    EXPECT_EQ(r.messages, (std::vector<int>{kMsgCannotStopController}));
    // After the swap the device heard nothing but the model reads (and the sample read that was lost).
    std::set<std::string> after;
    for (const auto& [ms, text] : plant.received)
        if (ms > swappedAt) after.insert(text);
    EXPECT_EQ(after, (std::set<std::string>{"05A0", "0104C0000100C0000000C1000300C0000400"}));
    EXPECT_EQ(line.openPorts, 0);
}

// ---------------- The account of the stop ----------------

struct ReportCase {
    const char* name;
    bool stopControl;
    bool writeEnabledBefore;
    std::function<bool(const Cmd&)> refuse;
    std::function<bool(std::int64_t, const Cmd&)> silentAtStop;   // a silent line from the stop on
    SafetyResult stop;
    SafetyResult atCancel;
    SafetyResult writeEnable;
    std::vector<int> messages;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class StopReport : public LoggingSafety, public testing::WithParamInterface<ReportCase> {};

// Guards against the end of a run claiming a STOP, an AT cancel or a write enable restored that did not happen.
TEST_P(StopReport, TellsWhatTheControllerAcknowledged) {
    const ReportCase& c = GetParam();
    S().SetStopControl(c.stopControl);
    plant.SetWriteEnabled(c.writeEnabledBefore);
    plant.atDurationMs = 3600000;   // AT still running at the stop
    plant.refuse = c.refuse;
    options.safetyRetryMs = 5000;
    bool stopAsked = false;
    recorder.onSample = [this, &c, &stopAsked](const LoggingSample& s) {
        if (s.phase == LOGGING_PHASE_AT && m_Session) {
            plant.silent = c.silentAtStop;
            m_Session->RequestStop();
            stopAsked = true;
        }
    };
    const LoggingRunResult r = Run();
    ASSERT_TRUE(stopAsked);
    EXPECT_TRUE(r.safeStop.made);
    EXPECT_EQ(r.safeStop.stop, c.stop);
    EXPECT_EQ(r.safeStop.atCancel, c.atCancel);
    EXPECT_EQ(r.safeStop.writeEnable, c.writeEnable);
    EXPECT_EQ(r.messages, c.messages);
    // An acknowledged cancel has really ended the AT (also when its state could not be read).
    if (c.atCancel == SafetyResult::kAcknowledged) {
        EXPECT_FALSE(plant.AtRunning());
    }
    EXPECT_EQ(line.openPorts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StopReport,
    testing::Values(
        ReportCase{"AllAcknowledged", true, false, nullptr, nullptr, SafetyResult::kAcknowledged,
                   SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, {}},
        ReportCase{"WriteEnableWasOn", true, true, nullptr, nullptr, SafetyResult::kAcknowledged,
                   SafetyResult::kAcknowledged, SafetyResult::kNotNeeded, {}},
        ReportCase{"StopRefused", true, false, [](const Cmd& c) { return IsOperation(c, q7r::kOpStop); }, nullptr,
                   SafetyResult::kFailed, SafetyResult::kAcknowledged, SafetyResult::kAcknowledged,
                   {kMsgCannotStopController}},
        ReportCase{"WriteEnableOffRefused", true, false,
                   [](const Cmd& c) { return IsOperation(c, q7r::kOpWriteEnableOff); }, nullptr,
                   SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, SafetyResult::kFailed,
                   {kMsgCommunicationError}},
        // The AT state cannot be read: the cancel is sent all the same.
        ReportCase{"AtStateUnreadable", true, false, nullptr,
                   [](std::int64_t, const Cmd& c) { return IsStatusRead(c); }, SafetyResult::kAcknowledged,
                   SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, {}}),
    [](const testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

}  // namespace
