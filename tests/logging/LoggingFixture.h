#pragma once
// Shared set-up of the logging tests: a fresh store with the conditions of
// a short experiment, a manual clock, the scripted plant on a fake line, and
// a recorder of the notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/ComService.h"
#include "logging/LoggingSession.h"
#include "tests/logging/TestPlant.h"
#include "tests/store/StoreFixture.h"

namespace varnex::test {

// Calendar milliseconds of a local date and time.
inline std::int64_t LocalMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000 + ms;
}

// Every notification, with the clock time at which it was handled.
class CRecorder : public ILoggingObserver {
public:
    explicit CRecorder(IClock& clock) : m_Clock(clock) {}
    struct Phase {
        int phase;
        std::int64_t ms;
    };
    void OnLoggingPhase(int phase) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        phases.push_back({phase, m_Clock.NowMs()});
        if (onPhase) onPhase(phase);
    }
    void OnLoggingError(int code) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        errors.push_back(code);
        errorMs.push_back(m_Clock.NowMs());
    }
    void OnLoggingMessage(int id) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        messages.push_back(id);
    }
    void OnLoggingSample(const LoggingSample& sample) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        samples.push_back(sample);
        if (onSample) onSample(sample);
    }
    void OnLoggingWriteEvent(const LogWriteEvent& event) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        writeEvents.push_back({event, samples.size()});
    }

    std::vector<int> PhaseList() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<int> out;
        for (const Phase& p : phases) out.push_back(p.phase);
        return out;
    }
    // Time at which the phase was first notified (-1: never).
    std::int64_t PhaseMs(int phase) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const Phase& p : phases)
            if (p.phase == phase) return p.ms;
        return -1;
    }
    std::vector<LoggingSample> SamplesOf(int phase) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<LoggingSample> out;
        for (const LoggingSample& s : samples)
            if (s.phase == phase) out.push_back(s);
        return out;
    }
    size_t SampleCount() const {
        std::lock_guard<std::mutex> lock(m_Lock);
        return samples.size();
    }

    std::vector<Phase> phases;
    std::vector<int> errors;
    std::vector<std::int64_t> errorMs;   // clock time of each error
    std::vector<int> messages;
    std::vector<LoggingSample> samples;
    // Write events with the number of samples notified before each.
    struct WriteEvent {
        LogWriteEvent event;
        size_t samplesBefore;
    };
    std::vector<WriteEvent> writeEvents;
    // Hooks called on each notification (the session's thread in a session).
    std::function<void(int)> onPhase;
    std::function<void(const LoggingSample&)> onSample;

private:
    IClock& m_Clock;
    mutable std::mutex m_Lock;
};

class LoggingFixture : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        ASSERT_FALSE(folder.Path().empty());
        S().SetWorkFolder(folder.Path());
        S().SetProjectPrefix("PJ1");
        ASSERT_TRUE(S().SetSensor_Type(5));
        ASSERT_TRUE(S().SetLogInterval(1));
        S().SetATDataFlg(true);
        S().SetSP_AT(100.0);
        S().SetSP_Start(100.0);
        S().SetSP_Rising(150.0);
        S().SetStopControl(true);
    }

    ComServiceFactory Factory() {
        return [this] { return std::make_unique<CComService>(FakePortFactory(line), clock); };
    }
    std::string AtLogPath() const { return folder.Path() + "/PJ1_Log_AT.csv"; }
    std::string DataLogPath() const { return folder.Path() + "/PJ1_Log_data.csv"; }
    // The controller left safe: STOP sent last (when expected), AT not
    // running, write enable as before the run, port closed.
    void ExpectControllerSafe(bool stopped, bool writeEnabledBefore = false) {
        if (stopped) {
            EXPECT_FALSE(plant.running);
            ASSERT_FALSE(plant.ops.empty());
            EXPECT_NE(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpStop), plant.ops.end());
        } else {
            EXPECT_TRUE(plant.running);
            EXPECT_EQ(std::find(plant.ops.begin(), plant.ops.end(), q7r::kOpStop), plant.ops.end());
        }
        EXPECT_FALSE(plant.AtRunning());
        EXPECT_EQ(plant.WriteEnabled(), writeEnabledBefore);
        EXPECT_EQ(line.openPorts, 0);
    }

    CTempFolder folder;
    CManualClock clock{LocalMs(2024, 5, 1, 9, 0, 0, 0)};
    CFakeLine line{clock};
    CTestPlant plant{line, clock};
    CRecorder recorder{clock};
};

}  // namespace varnex::test
