#pragma once
// One injectable time source for everything that waits or samples: the frame
// protocol's polling and time-outs, the logging sequence's sampling period,
// and the log's calendar and local time stamps.
//
//  - CRealClock: the monotonic clock and the system calendar.
//  - CScaledClock: time runs `factor` times faster than real time (tests and
//    demonstrations of a whole logging experiment in seconds).
//  - CManualClock: time moves only when someone sleeps or calls Advance
//    (exact, instant unit tests of retry schedules and time-outs).

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

namespace varnex {

// A flag a sleeping thread can be woken by (a stop request). Set() wakes every
// waiter; the flag stays set until Reset().
class CWakeEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;

private:
    friend class CRealClock;
    friend class CScaledClock;
    friend class CManualClock;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Set = false;
};

// Local calendar time with hundredths of a second.
struct LocalTime {
    int year = 0, month = 0, day = 0;       // month 1..12
    int hour = 0, minute = 0, second = 0;
    int hundredths = 0;                      // 0..99, truncated
};

class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds (arbitrary origin).
    virtual std::int64_t NowMs() = 0;
    // Calendar time in milliseconds since the epoch.
    virtual std::int64_t CalendarMs() = 0;
    // Sleeps for ms milliseconds of this clock's time.
    virtual void SleepMs(std::int64_t ms) = 0;
    // Sleeps for ms milliseconds or until the event is set; true when woken
    // by the event (also when it was already set on entry).
    virtual bool WaitMs(CWakeEvent& wake, std::int64_t ms) = 0;

    // Calendar seconds since the epoch.
    std::int64_t CalendarSeconds() { return CalendarMs() / 1000; }
    // Local date and time of CalendarMs().
    LocalTime LocalNow();
};

// Local date and time of calendar milliseconds (as CalendarMs gives them).
LocalTime LocalTimeOf(std::int64_t calendarMs);

class CRealClock : public IClock {
public:
    std::int64_t NowMs() override;
    std::int64_t CalendarMs() override;
    void SleepMs(std::int64_t ms) override;
    bool WaitMs(CWakeEvent& wake, std::int64_t ms) override;
};

// The process-wide real clock (stateless; safe to share).
IClock& RealClock();

class CScaledClock : public IClock {
public:
    // factor > 0: 10 makes every clock second last 0.1 s of real time.
    explicit CScaledClock(double factor);
    double Factor() const { return m_Factor; }
    std::int64_t NowMs() override;
    std::int64_t CalendarMs() override;
    void SleepMs(std::int64_t ms) override;
    bool WaitMs(CWakeEvent& wake, std::int64_t ms) override;

private:
    double m_Factor;
    std::int64_t m_RealStartMs;
    std::int64_t m_CalendarStartMs;
};

class CManualClock : public IClock {
public:
    explicit CManualClock(std::int64_t calendarStartMs = 0);
    std::int64_t NowMs() override;
    std::int64_t CalendarMs() override;
    // Advances the clock by ms and returns at once.
    void SleepMs(std::int64_t ms) override;
    // Returns true at once when the event is set; otherwise advances by ms.
    bool WaitMs(CWakeEvent& wake, std::int64_t ms) override;
    void Advance(std::int64_t ms);

private:
    std::mutex m_Mutex;
    std::int64_t m_NowMs = 0;
    std::int64_t m_CalendarStartMs;
};

}  // namespace varnex
