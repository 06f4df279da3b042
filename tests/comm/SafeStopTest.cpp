// Leaving the controller safe: the stop of a run with its retries, the
// unwinding of a failed going-online, and the identity check on a reopened
// port, against the scripted controller in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "comm/ComCommand_Q7_R.h"
#include "comm/ComService.h"
#include "tests/comm/FakeController.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;
using varnex::test::CFakeController;
using varnex::test::CFakeLine;
using varnex::test::CFakePort;
using varnex::test::FakePortFactory;
using Seq = std::vector<std::string>;

namespace {

constexpr std::int32_t kBit23 = CFakeController::kBit23;
constexpr std::int32_t kBit25 = CFakeController::kBit25;

const std::string kStop = "30050101";
const std::string kRun = "30050100";
const std::string kAtCancel = "30050300";
const std::string kWriteOff = "30050000";
const std::string kWriteOn = "30050001";
const std::string kReadStatus = "0101C00001000001";
const std::string kModelRead = "05A0";
const std::string kSampleRead = "0104C0000100C0000000C1000300C0000400";

// The scripted controller on a line that can fall silent for a while.
class SafeStopFixture : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        line.onWrite = [this](const std::string& f) {
            const std::int64_t now = clock.NowMs();
            if (now >= silentFrom && (silentUntil < 0 || now < silentUntil)) return;
            const std::string answer = controller.AnswerTo(f);
            if (!answer.empty()) line.reads.push_back({0, answer, now});
        };
    }
    // Silent from now for `ms` (-1: for ever).
    void SilentFor(std::int64_t ms) {
        silentFrom = clock.NowMs();
        silentUntil = ms < 0 ? -1 : silentFrom + ms;
    }
    // Clock times at which frames of this command were written.
    std::vector<std::int64_t> TimesOf(const std::string& text) const {
        std::vector<std::int64_t> out;
        for (const auto& [ms, frame] : line.frames)
            if (frame == frame::BuildRequestFrame(text)) out.push_back(ms);
        return out;
    }
    // Positions among the frames written of the frames of this command.
    std::vector<size_t> PositionsOf(const std::string& text) const {
        std::vector<size_t> out;
        for (size_t k = 0; k < line.frames.size(); ++k)
            if (line.frames[k].second == frame::BuildRequestFrame(text)) out.push_back(k);
        return out;
    }
    // The log without time gaps.
    Seq Events() const {
        Seq out;
        for (const std::string& e : line.log)
            if (e[0] != '+') out.push_back(e);
        return out;
    }

    CManualClock clock;
    CFakeLine line{clock};
    CFakeController controller;
    std::int64_t silentFrom = 0;
    std::int64_t silentUntil = 0;   // [from, until): silent; until < 0: for ever
};

class SafeStop : public SafeStopFixture {
protected:
    void SetUp() override {
        SafeStopFixture::SetUp();
        command.SetExpectedModel(controller.model);
    }
    // Online with the controller's status word as given; log cleared after.
    void GoOnline(std::int32_t status) {
        controller.status = status;
        bool was = true;
        ASSERT_EQ(command.OnlineCommand(was), 0);
        wasWriteEnabled = was;
        line.log.clear();
        line.frames.clear();
    }
    SafeStopPlan Plan(bool stop = true) const {
        SafeStopPlan plan;
        plan.stop = stop;
        plan.wasWriteEnabled = wasWriteEnabled;
        return plan;
    }

    CComCommand_Q7_R command{std::make_unique<CFakePort>(line), clock};
    bool wasWriteEnabled = true;
};

// Guards against a short silence at the stop leaving the controller running: STOP is retried until answered.
TEST_F(SafeStop, SilenceAtTheStopIsRiddenOut) {
    GoOnline(kBit23);   // AT running, write enable off before the run
    const std::int64_t start = clock.NowMs();
    SilentFor(15000);
    const SafeStopReport r = command.LeaveSafeCommand(Plan());
    EXPECT_TRUE(r.made);
    EXPECT_EQ(r.stop, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.atCancel, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.writeEnable, SafetyResult::kAcknowledged);
    EXPECT_TRUE(r.Safe());
    EXPECT_GT(r.rounds, 1);
    const auto stops = TimesOf(kStop);
    ASSERT_GT(stops.size(), 1u);
    EXPECT_GE(stops.back(), start + 15000);
    // After the silence the port was reopened and the controller identified before STOP went out.
    const Seq ev = Events();
    auto before = std::find(ev.rbegin(), ev.rend(), kStop).base() - 1;
    ASSERT_GE(before - ev.begin(), 2);
    EXPECT_EQ(*(before - 1), kModelRead);
    while (before != ev.begin() && *(before - 1) == kModelRead) --before;
    ASSERT_NE(before, ev.begin());
    EXPECT_EQ(*(before - 1), "CONNECT");
    EXPECT_EQ(ev.back(), "DISCONNECT");
    EXPECT_EQ(line.openPorts, 0);
}

struct BoundCase {
    const char* name;
    std::int64_t boundMs;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class SafeStopBound : public SafeStop, public testing::WithParamInterface<BoundCase> {};

// Guards against a vanished controller holding the stop for ever, or the stop giving up before its bound.
TEST_P(SafeStopBound, SilentControllerIsGivenUpAfterTheBound) {
    GoOnline(0);
    const std::int64_t start = clock.NowMs();
    SilentFor(-1);
    SafeStopPlan plan = Plan();
    plan.boundMs = GetParam().boundMs;
    const SafeStopReport r = command.LeaveSafeCommand(plan);
    EXPECT_EQ(r.stop, SafetyResult::kFailed);
    EXPECT_EQ(r.atCancel, SafetyResult::kFailed);
    EXPECT_EQ(r.writeEnable, SafetyResult::kFailed);
    EXPECT_FALSE(r.Safe());
    EXPECT_FALSE(r.otherDevice);
    const std::int64_t took = clock.NowMs() - start;
    EXPECT_GE(took, plan.boundMs);
    // At most the round under way when the bound passed, and the last round.
    EXPECT_LE(took, plan.boundMs + 15000);
    EXPECT_FALSE(TimesOf(kStop).empty());
    if (plan.boundMs >= 10000) {
        EXPECT_GT(TimesOf(kStop).size(), 1u);
    }
    EXPECT_EQ(line.openPorts, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeStopBound,
                         testing::Values(BoundCase{"Default", kSafetyRetryBoundMs}, BoundCase{"Zero", 0}),
                         [](const testing::TestParamInfo<BoundCase>& i) { return std::string(i.param.name); });

// Guards against commands meant for the controller reaching another device that took over its port.
TEST_F(SafeStop, AnotherDeviceOnTheReopenedPortIsSentNothing) {
    GoOnline(0);
    controller.model = "Q7AR-T123456-XYZ";   // another controller now answers on the path
    SafeStopPlan plan = Plan();
    plan.reopenFirst = true;
    const SafeStopReport r = command.LeaveSafeCommand(plan);
    EXPECT_TRUE(r.otherDevice);
    EXPECT_EQ(r.stop, SafetyResult::kFailed);
    EXPECT_EQ(r.atCancel, SafetyResult::kFailed);
    EXPECT_EQ(r.writeEnable, SafetyResult::kFailed);
    const Seq cmds = line.Commands();
    const std::set<std::string> sent(cmds.begin(), cmds.end());
    EXPECT_EQ(sent, (std::set<std::string>{kModelRead}));
    EXPECT_EQ(line.openPorts, 0);
}

// Guards against a running AT left behind because its state could not be read.
TEST_F(SafeStop, AtCancelIsSentWhenItsStateCannotBeRead) {
    GoOnline(kBit25);
    controller.silentOn.insert(kReadStatus);
    const SafeStopReport r = command.LeaveSafeCommand(Plan(false));
    EXPECT_EQ(r.stop, SafetyResult::kNotNeeded);
    EXPECT_EQ(r.atCancel, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.writeEnable, SafetyResult::kNotNeeded);
    EXPECT_EQ(TimesOf(kAtCancel).size(), 1u);

    // The single cancel of a run does the same.
    controller.silentOn.clear();
    bool was = false;
    ASSERT_EQ(command.OnlineCommand(was), 0);
    controller.silentOn.insert(kReadStatus);
    line.log.clear();
    EXPECT_EQ(command.AtCancelOnlineOperationCommand(), 0);
    EXPECT_EQ(line.Commands(), (Seq{kReadStatus, kReadStatus, kReadStatus, kAtCancel}));
}

// Guards against a refused STOP holding back the AT cancel, or being given up after one try.
TEST_F(SafeStop, RefusedStopDoesNotHoldBackTheCancel) {
    GoOnline(kBit23);
    controller.errorOn.insert(kStop);
    const SafeStopReport r = command.LeaveSafeCommand(Plan());
    EXPECT_EQ(r.stop, SafetyResult::kFailed);
    EXPECT_EQ(r.atCancel, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.writeEnable, SafetyResult::kAcknowledged);
    const auto stops = PositionsOf(kStop);
    ASSERT_FALSE(TimesOf(kAtCancel).empty());
    ASSERT_GT(stops.size(), 3u);
    // The cancel went out in the first round, not after the STOP's bound.
    EXPECT_LT(TimesOf(kAtCancel).front(), 5000);
    EXPECT_GE(TimesOf(kStop).back(), kSafetyRetryBoundMs);
    // STOP is never sent once write enable is off again.
    EXPECT_LT(stops.back(), PositionsOf(kWriteOff).front());
}

// Guards against a STOP that failed being skipped while a later exchange (write enable off) works.
TEST_F(SafeStop, FailedStopIsTriedAgainWhenTheLineAnswersAgain) {
    GoOnline(0);
    const std::int64_t start = clock.NowMs();
    SilentFor(5500);
    SafeStopPlan plan = Plan();
    plan.boundMs = 5000;   // the silence outlasts the bound
    const SafeStopReport r = command.LeaveSafeCommand(plan);
    EXPECT_EQ(r.stop, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.atCancel, SafetyResult::kNotRunning);
    EXPECT_EQ(r.writeEnable, SafetyResult::kAcknowledged);
    const auto stops = TimesOf(kStop);
    ASSERT_FALSE(stops.empty());
    EXPECT_GE(stops.back(), start + 5500);
    EXPECT_LT(PositionsOf(kStop).back(), PositionsOf(kWriteOff).front());
}

// Guards against a controller that lost write enable (power cycle) refusing the STOP for good.
TEST_F(SafeStop, WriteEnableLostIsSwitchedOnAgainForTheStop) {
    GoOnline(kBit25);   // write enable on before the run
    controller.status = 0;   // ... and lost since
    // The controller refuses operations while write enable is off.
    controller.errorOn = {kStop};
    line.onWrite = [this](const std::string& f) {
        std::string buffer = f;
        frame::RequestFrame request;
        frame::TakeRequestFrame(buffer, request);
        if (request.commandText == kWriteOn) {
            controller.status |= kBit25;
            controller.errorOn.clear();
        }
        const std::string answer = controller.AnswerTo(f);
        if (!answer.empty()) line.reads.push_back({0, answer, clock.NowMs()});
    };
    const SafeStopReport r = command.LeaveSafeCommand(Plan());
    EXPECT_EQ(r.stop, SafetyResult::kAcknowledged);
    EXPECT_EQ(r.writeEnable, SafetyResult::kNotNeeded);
    const Seq cmds = line.Commands();
    const auto on = std::find(cmds.begin(), cmds.end(), kWriteOn);
    ASSERT_NE(on, cmds.end());
    EXPECT_EQ(*(on + 1), kStop);
}

// Guards against a normal end that leaves the controller running sending STOP or touching write enable.
TEST_F(SafeStop, NormalEndLeavingTheControllerRunningSendsNoStop) {
    GoOnline(kBit25);
    const SafeStopReport r = command.LeaveSafeCommand(Plan(false));
    EXPECT_EQ(r.stop, SafetyResult::kNotNeeded);
    EXPECT_EQ(r.atCancel, SafetyResult::kNotRunning);
    EXPECT_EQ(r.writeEnable, SafetyResult::kNotNeeded);
    EXPECT_EQ(line.Commands(), (Seq{kReadStatus}));
}

// Guards against a sample read going to a device that took over the port, and against losing write enable's state.
TEST_F(SafeStop, SampleReadAfterReopenChecksTheModelFirst) {
    GoOnline(kBit25);
    LoggingReadout readout;
    ASSERT_EQ(command.LoadLoggingSampleCommand(readout, true), 0);
    EXPECT_TRUE(readout.writeEnabled);
    EXPECT_EQ(Events(), (Seq{"DISCONNECT", "CONNECT", kModelRead, kSampleRead}));

    line.log.clear();
    controller.model = "Q7AR-P99999-XYZ";
    EXPECT_EQ(command.LoadLoggingSampleCommand(readout, true), -12);
    EXPECT_EQ(Events(), (Seq{"DISCONNECT", "CONNECT", kModelRead, "DISCONNECT"}));

    // Nobody answering the model read: nothing else is sent either.
    line.log.clear();
    controller.model = "Q7AR-P12345-ABC";
    controller.silentOn.insert(kModelRead);
    EXPECT_EQ(command.LoadLoggingSampleCommand(readout, true), 1);
    EXPECT_EQ(line.Commands(), (Seq{kModelRead, kModelRead, kModelRead}));
}

// ---------------- A failed going-online ----------------

struct FailedOnlineCase {
    const char* name;
    std::int32_t status;
    std::set<std::string> silentOn;
    std::set<std::string> errorOn;
    bool stopSent;
    SafetyResult stop;
    SafetyResult atCancel;
    SafetyResult writeEnable;
};

void PrintTo(const FailedOnlineCase& c, std::ostream* os) { *os << c.name; }

class FailedOnline : public SafeStopFixture, public testing::WithParamInterface<FailedOnlineCase> {
protected:
    CComService service{FakePortFactory(line), clock};
};

// Guards against a going-online that failed after its RUN leaving the controller running, AT on or writable.
TEST_P(FailedOnline, LeavesTheControllerAsSafeAsItsStepAllows) {
    const FailedOnlineCase& c = GetParam();
    controller.status = c.status;
    controller.silentOn = c.silentOn;
    controller.errorOn = c.errorOn;
    bool was = true;
    EXPECT_EQ(service.Online(was), 1);
    const Seq cmds = line.Commands();
    EXPECT_EQ(std::find(cmds.begin(), cmds.end(), kStop) != cmds.end(), c.stopSent);
    const SafeStopReport& r = service.LastFailedOnline();
    EXPECT_EQ(r.stop, c.stop);
    EXPECT_EQ(r.atCancel, c.atCancel);
    EXPECT_EQ(r.writeEnable, c.writeEnable);
    // Write enable as found: switched off last when it had been off.
    if ((c.status & kBit25) == 0 && c.writeEnable != SafetyResult::kNotNeeded) {
        EXPECT_EQ(cmds.back(), kWriteOff);
    }
    if ((c.status & kBit25) != 0) {
        EXPECT_EQ(std::find(cmds.begin(), cmds.end(), kWriteOff), cmds.end());
    }
    EXPECT_EQ(line.openPorts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOnline,
    testing::Values(
        FailedOnlineCase{"RunUnanswered", 0, {kRun}, {}, true, SafetyResult::kAcknowledged,
                         SafetyResult::kNotRunning, SafetyResult::kAcknowledged},
        FailedOnlineCase{"AtCancelUnanswered", kBit23, {kAtCancel}, {}, true, SafetyResult::kAcknowledged,
                         SafetyResult::kFailed, SafetyResult::kAcknowledged},
        FailedOnlineCase{"RunRefusedWithWriteEnableOn", kBit25, {}, {kRun}, true, SafetyResult::kAcknowledged,
                         SafetyResult::kNotRunning, SafetyResult::kNotNeeded},
        FailedOnlineCase{"WriteEnableOnRefused", 0, {}, {kWriteOn}, false, SafetyResult::kNotNeeded,
                         SafetyResult::kNotNeeded, SafetyResult::kAcknowledged},
        FailedOnlineCase{"CommCheckUnanswered", 0, {"0101C0FFFE000001"}, {}, false, SafetyResult::kNotNeeded,
                         SafetyResult::kNotNeeded, SafetyResult::kNotNeeded}),
    [](const testing::TestParamInfo<FailedOnlineCase>& i) { return std::string(i.param.name); });

// Guards against the service's safe stop sending anything while offline, or staying online after it.
TEST_F(SafeStopFixture, ServiceLeaveSafeGoesOffline) {
    CComService service{FakePortFactory(line), clock};
    EXPECT_FALSE(service.LeaveSafe(SafeStopPlan()).made);
    EXPECT_TRUE(line.log.empty());
    bool was = false;
    ASSERT_EQ(service.Online(was), 0);
    const SafeStopReport r = service.LeaveSafe(SafeStopPlan());
    EXPECT_TRUE(r.made);
    EXPECT_EQ(r.stop, SafetyResult::kAcknowledged);
    EXPECT_FALSE(service.IsOnline());
    EXPECT_EQ(service.Link().lastHeardMs, -1);
    EXPECT_EQ(line.openPorts, 0);
}

}  // namespace
