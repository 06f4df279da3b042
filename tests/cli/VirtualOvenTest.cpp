// The check of the virtual oven behind `varnex-cli tune --virtual`.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cli/VirtualOven.h"

namespace {

using varnex::cli::CheckVirtualOven;
using varnex::cli::OvenFigures;

const std::vector<std::pair<std::string, double>> kSetPoints = {
    {"--sp-at", 150.0}, {"--sp-start", 150.0}, {"--sp-rising", 200.0}};

// Ovens on which the AT or the settling could never end are refused, each
// with a message naming what is wrong; a negative gain used to start a job
// that waited for ever for an AT that cannot end.
TEST(VirtualOven, OvensTheExperimentCannotEndOnAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        OvenFigures oven;
        const char* message;   // "" for an accepted oven
    } cases[] = {
        {"bench oven", {300.0, 1800.0, 30.0, 25.0}, ""},
        {"quick oven", {300.0, 400.0, 15.0, 25.0}, ""},
        {"no dead time", {300.0, 400.0, 0.0, 25.0}, ""},
        {"negative gain", {-300.0, 1800.0, 30.0, 25.0}, "the gain K -300.0 must be above 0 degC"},
        {"zero gain", {0.0, 1800.0, 30.0, 25.0}, "the gain K 0.0 must be above 0 degC"},
        {"time constant 0", {300.0, 0.0, 30.0, 25.0}, "the time constant T 0.0 s must lie within 1..36000 s"},
        {"time constant of days", {300.0, 1e6, 30.0, 25.0}, "must lie within 1..36000 s"},
        {"negative dead time", {300.0, 400.0, -1.0, 25.0}, "the dead time L -1.0 s must lie within 0..3600 s"},
        {"infinite ambient", {300.0, 400.0, 15.0, inf}, "must be finite"},
        {"NaN gain", {std::nan(""), 400.0, 15.0, 25.0}, "must be finite"},
        {"ambient above the AT SP", {300.0, 400.0, 15.0, 160.0}, "--sp-at 150.0 lies outside 175.0..445.0 degC"},
        {"ambient just below the AT SP", {300.0, 400.0, 15.0, 149.0}, "--sp-at 150.0 lies outside 164.0..434.0"},
        {"too weak for the step", {180.0, 400.0, 15.0, 25.0}, "--sp-rising 200.0 lies outside 34.0..196.0"},
        {"gain of 4 degC", {4.0, 400.0, 15.0, 25.0}, "leaves no set point the oven can hold"},
    };
    for (const auto& c : cases) {
        std::string why;
        const bool ok = CheckVirtualOven(c.oven, kSetPoints, why);
        EXPECT_EQ(ok, c.message[0] == '\0') << c.name << ": " << why;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << why;
    }
}

// The set points' range keeps a margin of 5 % of the gain at each end, and
// never less than 2 degC (the AT switches 0.8 degC below its set point).
TEST(VirtualOven, SetPointRangeKeepsAMarginAtBothEnds) {
    const auto [low, high] = varnex::cli::OvenSetPointRange({300.0, 1800.0, 30.0, 25.0});
    EXPECT_DOUBLE_EQ(low, 40.0);
    EXPECT_DOUBLE_EQ(high, 310.0);
    const auto [low2, high2] = varnex::cli::OvenSetPointRange({20.0, 1800.0, 30.0, 25.0});
    EXPECT_DOUBLE_EQ(low2, 27.0);
    EXPECT_DOUBLE_EQ(high2, 43.0);
}

}  // namespace
