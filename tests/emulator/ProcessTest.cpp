#include <gtest/gtest.h>

#include <cmath>

#include "comm/emulator/EmulatorPid.h"
#include "comm/emulator/HeaterProcess.h"
#include "comm/emulator/RelayAutoTuner.h"

using namespace varnex::emu;

namespace {

constexpr double kStep = 0.05;

// Runs the process with constant power for `seconds`; returns the temperature.
double RunFor(CHeaterProcess& p, double mv, double seconds) {
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) p.Step(mv);
    return p.Temperature();
}

struct StepCase {
    ProcessParams params;
    double mv;
};

// Guards against a wrong gain, time constant or dead time in the oven (the tool identifies exactly these).
TEST(HeaterProcess, StepResponseHasGainTimeConstantAndDeadTime) {
    const StepCase cases[] = {
        {{300.0, 1200.0, 30.0, 25.0}, 100.0},
        {{300.0, 1200.0, 30.0, 25.0}, 40.0},
        {{120.0, 200.0, 5.0, -10.0}, 75.0},
    };
    for (const StepCase& c : cases) {
        const ProcessParams& p = c.params;
        CHeaterProcess oven(p, kStep);
        const double rise = p.gain * c.mv / 100.0;
        // Nothing happens during the dead time.
        EXPECT_NEAR(RunFor(oven, c.mv, p.deadTime - 1.0), p.ambient, 1e-9);
        // 63.2 % of the rise one time constant after the dead time.
        EXPECT_NEAR(RunFor(oven, c.mv, p.timeConstant + 1.0), p.ambient + 0.632 * rise, 0.002 * rise);
        // The steady state.
        EXPECT_NEAR(RunFor(oven, c.mv, 12.0 * p.timeConstant), p.ambient + rise, 0.001 * rise);
    }
}

// Guards against power outside 0..100 % heating or cooling the oven beyond its limits.
TEST(HeaterProcess, PowerIsClampedAndPlaceSetsTheState) {
    CHeaterProcess oven(ProcessParams{100.0, 10.0, 1.0, 20.0}, kStep);
    EXPECT_NEAR(RunFor(oven, 250.0, 200.0), 120.0, 1e-6);
    EXPECT_NEAR(RunFor(oven, -50.0, 200.0), 20.0, 1e-6);
    oven.Place(70.0, 50.0);
    EXPECT_NEAR(RunFor(oven, 50.0, 100.0), 70.0, 1e-9);   // steady at 50 %
}

struct ProcessTextCase {
    const char* text;
    bool ok;
};

// Guards against a malformed or impossible --process accepted (or a good one refused).
TEST(HeaterProcess, ProcessTextIsCheckedWhole) {
    const ProcessTextCase cases[] = {
        {"300,1200,30,25", true},  {"50.5,90,0,-5", true},      {"300,1200,30", false},
        {"300,1200,30,25,1", false}, {"300,0,30,25", false},    {"300,1200,-1,25", false},
        {"300,1200,30,2x", false},   {"300,,30,25", false},     {"", false},
        {"300,1200,4000,25", false}, {"nan,1200,30,25", false}, {" 300,1200,30,25", false},
    };
    for (const ProcessTextCase& c : cases) {
        ProcessParams p;
        p.gain = -1.0;
        std::string error;
        EXPECT_EQ(ParseProcessText(c.text, p, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            EXPECT_EQ(p.gain, -1.0) << c.text;   // untouched
        }
    }
    ProcessParams p;
    std::string error;
    ASSERT_TRUE(ParseProcessText("50.5,90,0,-5", p, error));
    EXPECT_DOUBLE_EQ(p.gain, 50.5);
    EXPECT_DOUBLE_EQ(p.timeConstant, 90.0);
    EXPECT_DOUBLE_EQ(p.deadTime, 0.0);
    EXPECT_DOUBLE_EQ(p.ambient, -5.0);
}

// Closed loop of the controller's PID on an oven; returns the PV after `seconds`.
double ClosedLoop(const PidParams& k, const ProcessParams& pp, double sp, double seconds, double* maxPv = nullptr,
                  double* minMv = nullptr, double* maxMv = nullptr) {
    CHeaterProcess oven(pp, kStep);
    CEmulatorPid pid(kStep);
    pid.Reset(oven.Temperature(), 0.0, 0.0);
    const int steps = static_cast<int>(seconds / kStep);
    for (int i = 0; i < steps; ++i) {
        const double mv = pid.Step(oven.Temperature(), sp, k);
        if (maxPv) *maxPv = std::max(*maxPv, oven.Temperature());
        if (minMv) *minMv = std::min(*minMv, mv);
        if (maxMv) *maxMv = std::max(*maxMv, mv);
        oven.Step(mv);
    }
    return oven.Temperature();
}

// Guards against a PID that leaves an offset, ignores its MV limits or winds up into them.
TEST(EmulatorPid, SettlesAtSetPointWithinMvLimits) {
    const ProcessParams pp;   // the default oven
    PidParams k;
    k.p = 9.3;
    k.i = 88.0;
    k.d = 15.0;
    k.mvHigh = 80.0;
    k.mvLow = 5.0;
    double maxPv = 0.0, minMv = 1e9, maxMv = -1e9;
    EXPECT_NEAR(ClosedLoop(k, pp, 150.0, 4.0 * 3600.0, &maxPv, &minMv, &maxMv), 150.0, 0.05);
    EXPECT_GE(minMv, 5.0);
    EXPECT_LE(maxMv, 80.0);
    // Anti-windup: the long saturated heat-up does not end in a large overshoot.
    EXPECT_LT(maxPv, 156.0);
}

// Guards against the manual reset being ignored when the integral time is 0 (P-only control).
TEST(EmulatorPid, IntegralTimeZeroUsesManualReset) {
    const ProcessParams pp{300.0, 300.0, 5.0, 25.0};
    PidParams k;
    k.p = 10.0;
    k.i = 0.0;
    k.d = 0.0;
    k.manualReset = 50.0;
    // Steady state: MV = 50 + 10 (SP - PV) and PV = 25 + 3 MV, so PV = 175 + 30 (SP - PV).
    const double sp = 170.0;
    const double expected = (175.0 + 30.0 * sp) / 31.0;
    EXPECT_NEAR(ClosedLoop(k, pp, sp, 3600.0), expected, 0.05);
}

// Guards against the MV change-rate limit not limiting how fast MV moves.
TEST(EmulatorPid, RateLimitBoundsMvSteps) {
    CEmulatorPid pid(kStep);
    pid.Reset(25.0, 0.0, 0.0);
    PidParams k;
    k.rateLimit = 2.0;   // % per second
    double last = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double mv = pid.Step(25.0, 200.0, k);
        EXPECT_LE(mv - last, 2.0 * kStep + 1e-9);
        last = mv;
    }
    EXPECT_NEAR(last, 200 * 2.0 * kStep, 1e-6);
}

// Guards against an AT that never ends, or sets PID from a cycle it did not measure.
TEST(RelayAutoTuner, FindsPidFromTheLimitCycle) {
    const ProcessParams pp;   // the default oven
    CHeaterProcess oven(pp, kStep);
    CRelayAutoTuner at;
    at.Start(150.0, oven.Temperature(), 100.0, 0.0);
    double t = 0.0;
    while (at.Active() && t < 4 * 3600.0) {
        oven.Step(at.Step(oven.Temperature(), kStep));
        t += kStep;
    }
    ASSERT_TRUE(at.Succeeded());
    const AtResult r = at.Result(0);
    // The equivalent dead time of the cycle is close to the oven's dead time.
    EXPECT_NEAR(r.l, 30.0, 6.0);
    EXPECT_GT(r.pTenths, 50);
    EXPECT_LT(r.pTenths, 200);
    // I = k L and D = L / 2, whole seconds.
    const double kFactor = 3.7313 * std::sqrt(0.8) - 0.4;
    EXPECT_EQ(r.iRaw, static_cast<int>(std::trunc(kFactor * r.l + 0.5)));
    EXPECT_EQ(r.dRaw, static_cast<int>(std::trunc(0.5 * r.l + 0.5)));
    // Tenths of seconds with the finer time unit.
    const AtResult fine = at.Result(1);
    EXPECT_EQ(fine.iRaw, static_cast<int>(std::trunc(10.0 * kFactor * r.l + 0.5)));
    EXPECT_EQ(fine.pTenths, r.pTenths);
    // The mean power of the cycle holds the oven near the AT set point.
    EXPECT_NEAR(pp.ambient + pp.gain * r.meanMv / 100.0, 150.0, 15.0);
}

// Guards against an AT on a process that cannot reach its set point running for ever.
TEST(RelayAutoTuner, GivesUpWhenNoCycleForms) {
    CHeaterProcess oven(ProcessParams{50.0, 600.0, 10.0, 25.0}, 1.0);   // at most 75 degC
    CRelayAutoTuner at;
    at.Start(150.0, oven.Temperature(), 100.0, 0.0);
    double t = 0.0;
    while (at.Active() && t < 10 * 3600.0) {
        oven.Step(at.Step(oven.Temperature(), 1.0));
        t += 1.0;
    }
    EXPECT_FALSE(at.Active());
    EXPECT_FALSE(at.Succeeded());
    EXPECT_LE(t, CRelayAutoTuner::kGiveUpS + 2.0);
}

}  // namespace
