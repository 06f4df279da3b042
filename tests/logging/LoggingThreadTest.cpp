// The logging threads on real time: waking, stopping, notifications.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

using Steady = std::chrono::steady_clock;

// Waits (real time, generously) until `done` holds; false on time-out.
template <typename F>
bool WaitFor(F done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The worker and its line on the real clock, with a sampling period far
// longer than any of the waits below.
class LoggingThreads : public LoggingFixture {
protected:
    void SetUp() override {
        LoggingFixture::SetUp();
        ASSERT_TRUE(S().SetLogInterval(100));
    }
    ComServiceFactory RealFactory() {
        return [this] { return std::make_unique<CComService>(FakePortFactory(realLine), RealClock()); };
    }
    CFakeLine realLine{RealClock()};
    CTestPlant realPlant{realLine, RealClock()};
    CRecorder realRecorder{RealClock()};
};

// Guards against Stop sleeping out the rest of a sampling period (100 s here) before the controller is stopped.
TEST_F(LoggingThreads, StopDoesNotWaitForTheInterval) {
    S().SetATDataFlg(false);
    CLoggingManager manager(&realRecorder, RealClock(), RealFactory());
    ASSERT_EQ(manager.LoggingPre(), 0);
    ASSERT_EQ(manager.LoggingStart(), 0);
    ASSERT_TRUE(WaitFor([&] { return realRecorder.SampleCount() >= 1; }));

    const auto before = Steady::now();
    manager.LoggingStop();
    EXPECT_LT(Steady::now() - before, std::chrono::seconds(50));
    EXPECT_FALSE(manager.IsAnyRunning());
    EXPECT_FALSE(realPlant.running);
    EXPECT_FALSE(realPlant.WriteEnabled());
    EXPECT_EQ(realLine.openPorts, 0);
}

// Guards against a sample waiting in the buffer for the writer's next interval (lost if the tool dies meanwhile).
TEST_F(LoggingThreads, WriterStoresASampleAsSoonAsItIsTaken) {
    realPlant.atDurationMs = 3600000;
    CLoggingManager manager(&realRecorder, RealClock(), RealFactory());
    ASSERT_EQ(manager.LoggingPre(), 0);
    ASSERT_EQ(manager.LoggingStart(), 0);
    // The first AT sample is in the file while the run goes on.
    EXPECT_TRUE(WaitFor([&] { return ReadLogLines(AtLogPath()).size() == 1; }));
    EXPECT_TRUE(manager.IsAtWriterRunning());
    manager.LoggingStop();
    EXPECT_EQ(ReadLogLines(AtLogPath()).size(), realRecorder.SamplesOf(LOGGING_PHASE_AT).size());
    EXPECT_FALSE(realPlant.AtRunning());
}

// An observer that (wrongly) stops the run from inside a notification.
class CStoppingObserver : public CRecorder {
public:
    using CRecorder::CRecorder;
    std::atomic<CLoggingManager*> manager{nullptr};
    void OnLoggingSample(const LoggingSample& s) override {
        CRecorder::OnLoggingSample(s);
        if (CLoggingManager* m = manager.load()) m->LoggingStop();
    }
};

// Guards against a deadlock when a notification handler calls LoggingStop on the worker's own thread.
TEST_F(LoggingThreads, StopFromANotificationDoesNotDeadlock) {
    S().SetATDataFlg(false);
    CStoppingObserver observer(RealClock());
    CLoggingManager manager(&observer, RealClock(), RealFactory());
    observer.manager = &manager;
    ASSERT_EQ(manager.LoggingPre(), 0);
    ASSERT_EQ(manager.LoggingStart(), 0);
    ASSERT_TRUE(WaitFor([&] { return observer.SampleCount() >= 1; }));
    observer.manager = nullptr;
    manager.LoggingStop();
    EXPECT_FALSE(manager.IsAnyRunning());
    EXPECT_FALSE(realPlant.running);
    EXPECT_EQ(realLine.openPorts, 0);
    EXPECT_EQ(observer.SampleCount(), 1u);
}

}  // namespace
