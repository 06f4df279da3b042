#pragma once
// The arithmetic of the logging experiment, kept apart from the threads so
// that each rule can be checked with exact values.

#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace varnex::logging {

// Shortest and longest settling (and baseline) time, seconds.
constexpr int kAdjustPeriodMinS = 10;
constexpr int kAdjustPeriodMaxS = 2000;
// The rising phase ends at the latest this long after it began.
constexpr std::int64_t kMaxRisingSeconds = 60000;
// Watching lasts this many times the time taken to reach the 63 % point.
constexpr int kWatchingFactor = 6;

// Settling and baseline time from the integral time in seconds: two thirds
// of it, rounded half up to whole seconds, then limited to 10..2000 s.
int AdjustPeriodSeconds(double integralSeconds);

// The settling band around SP_Start: half width |SP_Rising - SP_Start| x 0.02 + 1.
struct SettlingBand {
    double low = 0.0;
    double high = 0.0;
    bool Contains(double pv) const { return low <= pv && pv <= high; }
};
SettlingBand MakeSettlingBand(double spStart, double spRising);

// The 63 % point of a step from `pv` to `spRising`.
double ReferThermoValue(double pv, double spRising);

// Whether PV has passed the 63 % point: above it for a rising step
// (SP_Start <= SP_Rising), below it for a falling one.
bool ReferThermoReached(double pv, double referValue, double spStart, double spRising);

// The PID in effect, from the raw values read at the start of the settling
// phase: P in tenths; I and D in tenths of seconds when ID_TIME_UNIT != 0,
// else in seconds.
struct PidInEffect {
    double p = 0.0;
    double i = 0.0;   // seconds
    double d = 0.0;   // seconds
};
PidInEffect ScaleLoggingPid(float rawP, float rawI, float rawD, int idTimeUnit);

// Date and time texts of a log line: "%u/%02u/%02u" ("2024/05/01") and
// "%02u:%02u:%02u.%02u" ("09:05:03.04"; LocalTime holds hundredths already
// truncated, never rounded).
std::string FormatLogDate(const LocalTime& t);
std::string FormatLogTime(const LocalTime& t);

}  // namespace varnex::logging
