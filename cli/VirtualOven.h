#pragma once
// The simulated oven behind `varnex-cli tune --virtual --process K,T,L,A`:
// whether the experiment can end on it. An oven that cannot reach a set
// point, or cannot cool below it, leaves the controller's auto-tuning or the
// settling waiting for a crossing that never comes.

#include <string>
#include <utility>
#include <vector>

namespace varnex::cli {

struct OvenFigures {
    double gain = 0.0;           // K, degC above ambient at 100 % MV
    double timeConstant = 0.0;   // T, s
    double deadTime = 0.0;       // L, s
    double ambient = 0.0;        // degC, the PV with the heater off
};

// Time constants and dead times the experiment finishes with in a sensible time.
constexpr double kOvenMinTimeConstantS = 1.0;
constexpr double kOvenMaxTimeConstantS = 36000.0;
constexpr double kOvenMaxDeadTimeS = 3600.0;
// Share of the oven's span (ambient .. ambient + K) kept free at each end:
// the PV must cross every set point both ways, and a first-order oven only
// approaches its ends.
constexpr double kOvenSpanMargin = 0.05;
// The free margin is never below this (the AT switches 0.8 degC below its SP).
constexpr double kOvenMinMarginC = 2.0;

// The set points an oven holds: ambient + margin .. ambient + K - margin.
std::pair<double, double> OvenSetPointRange(const OvenFigures& oven);

// True when the experiment can end on `oven` with the named set points
// (degC); else false with a message that names the value and its range.
bool CheckVirtualOven(const OvenFigures& oven, const std::vector<std::pair<std::string, double>>& setPoints,
                      std::string& why);

}  // namespace varnex::cli
