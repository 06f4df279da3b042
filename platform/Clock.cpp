/*
 * Provides three interchangeable time sources and the wake flag that can cut their waits short.
 * The real and scaled clocks block on the flag's condition variable through one shared helper,
 * while the manual clock never sleeps and only moves its counter. The first two measure elapsed
 * time on the steady clock, so changes to the system calendar do not disturb it.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace varnex {

namespace {

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Waits on the event for a real duration; true when the event is set.
bool WaitReal(std::mutex& mutex, std::condition_variable& cond, bool& flag, std::chrono::microseconds duration) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before blocking and after each wake-up, so a flag set earlier
    // returns at once and a spurious wake-up does not end the wait.
    return cond.wait_for(lock, duration, [&] { return flag; });
}

}  // namespace

void CWakeEvent::Set() {
    {
        // The flag changes under the mutex a waiter holds while testing it; otherwise the
        // notification could fall between test and block and be lost.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Set = true;
    }
    m_Cond.notify_all();
}

void CWakeEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Set = false;
}

bool CWakeEvent::IsSet() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Set;
}

LocalTime IClock::LocalNow() { return LocalTimeOf(CalendarMs()); }

LocalTime LocalTimeOf(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::int64_t rest = ms % 1000;
    // Division truncates toward zero, so times before the epoch need a borrow: -1 ms gives 0 s and
    // -1, corrected to -1 s and 999 ms, thus 99 hundredths.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.hundredths = static_cast<int>(rest / 10);
    return t;
}

std::int64_t CRealClock::NowMs() { return SteadyMs(); }
std::int64_t CRealClock::CalendarMs() { return SystemMs(); }

void CRealClock::SleepMs(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool CRealClock::WaitMs(CWakeEvent& wake, std::int64_t ms) {
    return WaitReal(wake.m_Mutex, wake.m_Cond, wake.m_Set,
                    std::chrono::milliseconds(ms > 0 ? ms : 0));
}

IClock& RealClock() {
    static CRealClock clock;
    return clock;
}

CScaledClock::CScaledClock(double factor)
    : m_Factor(factor > 0.0 ? factor : 1.0), m_RealStartMs(SteadyMs()), m_CalendarStartMs(SystemMs()) {}

std::int64_t CScaledClock::NowMs() {
    return static_cast<std::int64_t>(static_cast<double>(SteadyMs() - m_RealStartMs) * m_Factor);
}

std::int64_t CScaledClock::CalendarMs() { return m_CalendarStartMs + NowMs(); }

void CScaledClock::SleepMs(std::int64_t ms) {
    if (ms <= 0) return;
    // Microseconds keep short scaled sleeps from truncating to zero: 5 ms at factor 10 is 500 us
    // of real time.
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<std::int64_t>(static_cast<double>(ms) * 1000.0 / m_Factor)));
}

bool CScaledClock::WaitMs(CWakeEvent& wake, std::int64_t ms) {
    const auto real = std::chrono::microseconds(
        static_cast<std::int64_t>(static_cast<double>(ms > 0 ? ms : 0) * 1000.0 / m_Factor));
    return WaitReal(wake.m_Mutex, wake.m_Cond, wake.m_Set, real);
}

CManualClock::CManualClock(std::int64_t calendarStartMs) : m_CalendarStartMs(calendarStartMs) {}

std::int64_t CManualClock::NowMs() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_NowMs;
}

std::int64_t CManualClock::CalendarMs() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_CalendarStartMs + m_NowMs;
}

void CManualClock::SleepMs(std::int64_t ms) { Advance(ms); }

bool CManualClock::WaitMs(CWakeEvent& wake, std::int64_t ms) {
    // An event already set costs no clock time; the second test below catches one set by another
    // thread during the advance.
    if (wake.IsSet()) return true;
    Advance(ms);
    return wake.IsSet();
}

void CManualClock::Advance(std::int64_t ms) {
    if (ms <= 0) return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_NowMs += ms;
}

}  // namespace varnex
