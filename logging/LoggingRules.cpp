/*
 * Holds the run's arithmetic and text formats as functions without shared state, so each result
 * depends on the arguments alone. Steps may go up or down, and the settling time stays within its
 * limits for any input.
 */
#include "logging/LoggingRules.h"

#include <cmath>
#include <cstdio>

namespace varnex::logging {

int AdjustPeriodSeconds(double integralSeconds) {
    const double raw = integralSeconds * 2.0 / 3.0 + 0.5;
    // Compare before converting: a huge or non-finite I must not overflow the int.
    if (!(raw >= kAdjustPeriodMinS)) return kAdjustPeriodMinS;
    // NaN has already returned the minimum through the negated test above; positive infinity ends
    // here.
    if (raw >= kAdjustPeriodMaxS) return kAdjustPeriodMaxS;
    const int seconds = static_cast<int>(raw);   // truncated to whole seconds
    return seconds < kAdjustPeriodMinS ? kAdjustPeriodMinS : seconds;
}

SettlingBand MakeSettlingBand(double spStart, double spRising) {
    // A step from 100 to 200 gives 3, so the band is 97 to 103. The 1.0 keeps a band open when
    // both set points are equal.
    const double half = std::fabs(spRising - spStart) * 0.02 + 1.0;
    return SettlingBand{spStart - half, spStart + half};
}

// From 100 to 200 this is 163; falling from 200 to 100 it is 137.
double ReferThermoValue(double pv, double spRising) { return pv + 0.63 * (spRising - pv); }

bool ReferThermoReached(double pv, double referValue, double spStart, double spRising) {
    if (spStart <= spRising) return pv > referValue;
    return pv < referValue;
}

PidInEffect ScaleLoggingPid(float rawP, float rawI, float rawD, int idTimeUnit) {
    PidInEffect pid;
    pid.p = static_cast<double>(rawP) / 10.0;
    if (idTimeUnit != 0) {
        pid.i = static_cast<double>(rawI) / 10.0;
        pid.d = static_cast<double>(rawD) / 10.0;
    } else {
        pid.i = rawI;
        pid.d = rawD;
    }
    return pid;
}

std::string FormatLogDate(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u/%02u/%02u", static_cast<unsigned>(t.year), static_cast<unsigned>(t.month),
                  static_cast<unsigned>(t.day));
    return buf;
}

std::string FormatLogTime(const LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%02u", static_cast<unsigned>(t.hour),
                  static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second),
                  static_cast<unsigned>(t.hundredths));
    return buf;
}

}  // namespace varnex::logging
