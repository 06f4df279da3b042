/*
 * Decides before a simulated experiment whether a first-order oven can finish it. CheckVirtualOven
 * tests the oven's own values first, then derives the range of set points from them with
 * OvenSetPointRange, and last holds each named set point against that range. It stops at the first
 * problem and describes only that one in `why`.
 */
#include "cli/VirtualOven.h"

#include <algorithm>
#include <cmath>

#include "store/NumberFormat.h"

namespace varnex::cli {

namespace {
std::string Text(double v, int decimals = 1) { return FormatFixed(v, decimals); }
}  // namespace

std::pair<double, double> OvenSetPointRange(const OvenFigures& oven) {
    // With a gain of 300 and an ambient of 25 the margin is 15, giving 40..310. With a gain of 30
    // the share would be 1.5, so the minimum of 2 applies and the range is 27..53.
    const double margin = std::max(kOvenSpanMargin * oven.gain, kOvenMinMarginC);
    return {oven.ambient + margin, oven.ambient + oven.gain - margin};
}

bool CheckVirtualOven(const OvenFigures& oven, const std::vector<std::pair<std::string, double>>& setPoints,
                      std::string& why) {
    // Has to come first: comparisons with NaN are false, so a NaN time constant or dead time would
    // pass the limit tests below.
    if (!std::isfinite(oven.gain) || !std::isfinite(oven.timeConstant) || !std::isfinite(oven.deadTime) ||
        !std::isfinite(oven.ambient)) {
        why = "the oven's values must be finite numbers";
        return false;
    }
    if (!(oven.gain > 0.0)) {
        why = "the gain K " + Text(oven.gain) + " must be above 0 degC: the oven must heat when the MV rises";
        return false;
    }
    if (oven.timeConstant < kOvenMinTimeConstantS || oven.timeConstant > kOvenMaxTimeConstantS) {
        why = "the time constant T " + Text(oven.timeConstant) + " s must lie within " +
              Text(kOvenMinTimeConstantS, 0) + ".." + Text(kOvenMaxTimeConstantS, 0) + " s";
        return false;
    }
    if (oven.deadTime < 0.0 || oven.deadTime > kOvenMaxDeadTimeS) {
        why = "the dead time L " + Text(oven.deadTime) + " s must lie within 0.." + Text(kOvenMaxDeadTimeS, 0) + " s";
        return false;
    }
    const auto [low, high] = OvenSetPointRange(oven);
    // A gain of 4 makes both limits ambient + 2, which is refused too.
    if (!(low < high)) {
        why = "the gain K " + Text(oven.gain) + " degC leaves no set point the oven can hold (it needs more than " +
              Text(2.0 * kOvenMinMarginC) + " degC)";
        return false;
    }
    for (const auto& [name, sp] : setPoints) {
        if (sp >= low && sp <= high) continue;
        why = name + " " + Text(sp) + " lies outside " + Text(low) + ".." + Text(high) +
              " degC, the set points this oven can hold (ambient " + Text(oven.ambient) + " degC, gain " +
              Text(oven.gain) + " degC, a margin of " + Text(low - oven.ambient) + " degC kept at both ends)";
        return false;
    }
    return true;
}

}  // namespace varnex::cli
