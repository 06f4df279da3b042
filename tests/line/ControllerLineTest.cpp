// The line to the controller: a serial port keeps real time-outs and pauses
// whatever the experiment's time scale; the virtual controller lives in the
// experiment's time; options that cannot work are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "comm/PortRegistry.h"
#include "comm/emulator/PseudoTerminal.h"
#include "comm/line/ControllerLine.h"
#include "tests/comm/FakeController.h"
#include "tests/store/StoreFixture.h"

using namespace varnex;

namespace {

class ControllerLineTest : public FreshStore {};

// Guards against --time-scale shortening the time-outs of a real port: a
// controller that answers late would be taken as silent, or a stale answer
// as the next one's.
TEST_F(ControllerLineTest, SerialPortTimeOutsStayRealAtEveryScale) {
    emu::CPseudoTerminal pty;   // nobody answers on the other end
    ASSERT_EQ(pty.Open(), 0);
    std::vector<std::int64_t> waited;
    for (double scale : {1.0, 10.0, 100.0, 10000.0}) {
        CManualClock real;   // stands for real time: sleeps return at once
        LineOptions options;
        options.devicePath = pty.SlavePath();
        options.timeScale = scale;
        options.realTime = &real;
        std::string error;
        std::unique_ptr<CControllerLine> line = CControllerLine::Open(options, &error);
        ASSERT_NE(line, nullptr) << error;
        ASSERT_EQ(line->SelectPort(), 0);
        GetSettingData()->SetTC_Type("");
        EXPECT_NE(line->MakeService()->Initial(), 0);
        waited.push_back(real.NowMs());
    }
    // Three attempts of one second of real time each, at every scale.
    EXPECT_GE(waited.front(), 3000);
    for (std::int64_t w : waited) EXPECT_EQ(w, waited.front());
}

// Guards against the time scale cutting the pauses a real controller needs
// after saving and resetting (settings written before it restarted).
TEST_F(ControllerLineTest, SerialPortPausesAfterWritesStayReal) {
    CManualClock real;
    test::CFakeLine fake(real);
    test::CFakeController controller;
    controller.model = "Q7VR-P12000-000";
    controller.Attach(fake);
    LineOptions options;
    options.timeScale = 100.0;
    options.ports = test::FakePortFactory(fake);
    options.realTime = &real;
    std::unique_ptr<CControllerLine> line = CControllerLine::Open(options);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->MakeService()->SaveSimSettings(), 0);
    const long pauses = std::count(fake.log.begin(), fake.log.end(), std::string("+4000ms"));
    EXPECT_EQ(pauses, 2) << "the two restarts after saving";
}

// Guards against the virtual controller being timed on a clock other than
// its own: its pauses would then take real seconds in a demo or a test.
TEST_F(ControllerLineTest, VirtualControllerLivesInTheExperimentsTime) {
    LineOptions options;
    options.kind = LineOptions::Kind::kVirtualController;
    options.virtualTimeStartMs = 1714554000000;
    std::unique_ptr<CControllerLine> line = CControllerLine::Open(options);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->SteppedClock(), nullptr);
    EXPECT_EQ(&line->Clock(), line->SteppedClock());
    EXPECT_EQ(line->Clock().CalendarMs(), 1714554000000);
    EXPECT_EQ(line->SelectPort(), 0);

    GetSettingData()->SetTC_Type("");
    SettingsRecord record;
    ASSERT_EQ(line->MakeService()->LoadSettings(record), 0);
    EXPECT_EQ(GetSettingData()->GetTC_Type(), emu::kDefaultModel);
    const std::int64_t before = line->Clock().NowMs();
    ASSERT_EQ(line->MakeService()->SaveSimSettings(), 0);
    EXPECT_GE(line->Clock().NowMs() - before, 8000);   // both restarts, in virtual time
    EXPECT_EQ(line->InProcess()->openPorts, 0);
    EXPECT_FALSE(line->Virtual()->Snapshot().writeEnabled);
}

// Guards against a scaled line whose experiment clock runs at real speed.
TEST_F(ControllerLineTest, ScaledLineRunsTheExperimentFaster) {
    LineOptions options;
    options.kind = LineOptions::Kind::kVirtualController;
    options.timeScale = 1000.0;
    std::unique_ptr<CControllerLine> line = CControllerLine::Open(options);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->SteppedClock(), nullptr);
    const std::int64_t start = line->Clock().NowMs();
    RealClock().SleepMs(20);
    EXPECT_GE(line->Clock().NowMs() - start, 20 * 1000 / 2);
}

// Guards against a port given by path being ignored in favour of the
// store's earlier choice or the cable search.
TEST_F(ControllerLineTest, DevicePathChoosesThePort) {
    GetSettingData()->SetComPort(7);
    LineOptions options;
    options.devicePath = "/dev/varnex-test-ttyX";
    std::unique_ptr<CControllerLine> line = CControllerLine::Open(options);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->SelectPort(), 0);
    EXPECT_EQ(GetSettingData()->GetComPort(), PortRegistry().NumberOf(options.devicePath));
    EXPECT_EQ(line->Description(), "serial port /dev/varnex-test-ttyX");
}

struct BadOptions {
    const char* name;
    LineOptions options;
    const char* reason;
};

// Guards against a line that cannot work being made anyway (a time scale
// of 0 never samples, virtual time on a real port never advances).
TEST_F(ControllerLineTest, UnusableOptionsAreRefused) {
    auto with = [](auto change) {
        LineOptions s;
        change(s);
        return s;
    };
    const BadOptions cases[] = {
        {"scale 0", with([](LineOptions& s) { s.timeScale = 0.0; }), "time scale"},
        {"negative scale", with([](LineOptions& s) { s.timeScale = -2.0; }), "time scale"},
        {"scale NaN", with([](LineOptions& s) { s.timeScale = std::numeric_limits<double>::quiet_NaN(); }), "time scale"},
        {"scale too high", with([](LineOptions& s) { s.timeScale = 10001.0; }), "time scale"},
        {"virtual time on a port", with([](LineOptions& s) { s.virtualTimeStartMs = 0; }), "virtual time"},
        {"oven without time constant", with([](LineOptions& s) {
             s.kind = LineOptions::Kind::kVirtualController;
             s.process.timeConstant = 0.0;
         }),
         "virtual oven"},
        {"scaled virtual time", with([](LineOptions& s) {
             s.kind = LineOptions::Kind::kVirtualController;
             s.virtualTimeStartMs = 0;
             s.timeScale = 10.0;
         }),
         "virtual time"},
    };
    for (const BadOptions& c : cases) {
        std::string error;
        EXPECT_EQ(CControllerLine::Open(c.options, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
