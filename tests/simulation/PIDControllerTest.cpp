#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/PIDController.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

PIDInputs Inputs(float p, float i, float d, float alpha = 0.0f) {
    PIDInputs in;
    in.P = p;
    in.I = i;
    in.D = d;
    in.Alpha = alpha;
    in.MVUpperLimit = 100.0f;
    in.MVLowerLimit = 0.0f;
    in.ChangeRateLimit = 0.0f;
    in.ManualReset = 0.0f;
    return in;
}

// Wrong coefficient formulas (or float/double mix-ups) change every result.
TEST(PIDController, CoefficientsFollowTheControllerFormulas) {
    const PIDParams p = CPIDController::Coefficients(8.0f, 233.0f, 40.0f, 0.65f, 0.05f);
    EXPECT_FLOAT_EQ(p.Kp, 12.5f);
    EXPECT_FLOAT_EQ(p.Ki, 0.05f * 12.5f / 233.0f);
    const float g = 40.0f / (0.3f * 40.0f + 0.05f);
    EXPECT_FLOAT_EQ(p.Kd, 12.5f * g);
    EXPECT_FLOAT_EQ(p.DerivFilter, 0.3f * g);
    EXPECT_FLOAT_EQ(p.SPFilterA, 233.0f / 233.05f);
    EXPECT_FLOAT_EQ(p.SPFilterB, 0.05f / 233.05f);
    EXPECT_FLOAT_EQ(p.SPFilterC, 0.35f * (233.0f / 233.05f));
    EXPECT_EQ(p.IntegralOff, 0);

    // Zero divisors give zero coefficients instead of infinities.
    const PIDParams z = CPIDController::Coefficients(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(z.Kp, 0.0f);
    EXPECT_EQ(z.Ki, 0.0f);
    EXPECT_EQ(z.Kd, 0.0f);
    EXPECT_EQ(z.DerivFilter, 0.0f);
    EXPECT_EQ(z.SPFilterA, 0.0f);
    EXPECT_EQ(z.SPFilterB, 0.0f);
    EXPECT_EQ(z.IntegralOff, 1);
}

// Reset must clear every trace of the last run but keep the control period.
TEST(PIDController, ResetZeroesStateAndKeepsPeriod) {
    CPIDController c;
    c.SetControlPeriod(0.5);
    c.SetStartValues(20.0f);
    c.Step(Inputs(10.0f, 100.0f, 5.0f, 0.5f), 20.0, 40.0);
    c.Reset();
    const PIDSignals& s = c.Signals();
    for (float v : {s.PV, s.PVPrev, s.SP, s.SPPrev, s.SPFilt, s.SPFiltPrev, s.PTerm, s.ITerm, s.DTerm, s.ITermPrev,
                    s.IntegralAcc, s.PIDSum, s.MVBeforeLimit, s.UpperEff, s.LowerEff, s.MV, s.MVPrev}) {
        EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(c.Params().Kp, 0.0f);
    EXPECT_EQ(c.Params().IntegralOff, 0);
    EXPECT_EQ(c.ControlPeriod(), 0.5);
    EXPECT_EQ(c.ControlPeriodF(), 0.5f);
}

// Without integral time the controller must apply the manual reset, but only
// from the second evaluation on (it is set after the sum).
TEST(PIDController, ManualResetActsFromSecondEvaluation) {
    CPIDController c;
    c.SetStartValues(50.0f);
    PIDInputs in = Inputs(100.0f, 0.0f, 0.0f);
    in.ManualReset = 30.0f;
    EXPECT_NEAR(c.Step(in, 50.0, 60.0), 10.0, 1e-5);   // Kp 1 * e 10, no I part yet
    EXPECT_EQ(c.Signals().SPFilt, 60.0f);                // set-point filter bypassed
    EXPECT_NEAR(c.Step(in, 50.0, 60.0), 40.0, 1e-5);   // 10 + manual reset 30
    EXPECT_EQ(c.Signals().ITerm, 30.0f);
}

// The P part must be limited to +-500 before the sum.
TEST(PIDController, ProportionalPartIsLimited) {
    CPIDController c;
    c.SetStartValues(0.0f);
    PIDInputs in = Inputs(0.1f, 0.0f, 0.0f);
    in.MVLowerLimit = 0.0f;
    c.Step(in, 0.0, 10.0);   // Kp 1000 * 10
    EXPECT_EQ(c.Signals().PTerm, 500.0f);
    EXPECT_EQ(c.Signals().MV, 100.0f);
    c.Step(in, 20.0, 10.0);
    EXPECT_EQ(c.Signals().PTerm, -500.0f);
    EXPECT_EQ(c.Signals().MV, 0.0f);
}

// The derivative acts on PV only (an SP step gives no kick), is filtered and
// limited to +-100.
TEST(PIDController, DerivativeOnPVFilteredAndLimited) {
    CPIDController c;
    c.SetStartValues(50.0f);
    const PIDInputs in = Inputs(100.0f, 0.0f, 10.0f);
    c.Step(in, 50.0, 80.0);   // SP jumps, PV does not
    EXPECT_EQ(c.Signals().DTerm, 0.0f);

    const PIDParams& p = c.Params();
    c.Step(in, 50.1, 80.0);   // PV rises by 0.1
    const float d1 = p.Kd * -(50.1f - 50.0f);
    EXPECT_FLOAT_EQ(c.Signals().DTerm, d1);
    c.Step(in, 50.1, 80.0);   // PV steady: only the filtered rest
    EXPECT_FLOAT_EQ(c.Signals().DTerm, p.DerivFilter * d1);

    c.Step(in, 100.0, 80.0);   // a large PV jump (-164) hits the limit
    EXPECT_EQ(c.Signals().DTerm, -100.0f);
}

// The integral accumulates Ki * e per evaluation.
TEST(PIDController, IntegralAccumulates) {
    CPIDController c;
    const PIDInputs in = Inputs(100.0f, 10.0f, 0.0f, 1.0f);
    const float ki = 0.05f * 1.0f / 10.0f;
    // The filtered SP starts at the SP, so e stays 10 throughout.
    c.SetStartValues(60.0f);
    for (int n = 1; n <= 100; ++n) c.Step(in, 50.0, 60.0);
    EXPECT_NEAR(c.Signals().ITerm, 100 * ki * 10.0f, 1e-4);
}

// Anti-windup: at the upper limit the integral must not grow any further.
TEST(PIDController, AntiWindupHoldsIntegralAtLimit) {
    CPIDController c;
    const PIDInputs in = Inputs(10.0f, 10.0f, 0.0f, 1.0f);   // Kp 10
    c.SetStartValues(100.0f);
    for (int n = 0; n < 200; ++n) c.Step(in, 0.0, 100.0);   // e = 100: P part 500 saturates MV
    EXPECT_EQ(c.Signals().MV, 100.0f);
    // The I part never rises above its value at the first evaluation that hit
    // the limit, where upper - W (= 100 - 500) was below the previous I.
    EXPECT_EQ(c.Signals().ITerm, 0.0f);
    EXPECT_EQ(c.Signals().IntegralAcc, 0.0f);
}

// The change-rate limit must start from a previous MV of 0 on the first
// evaluation, not from the lower MV limit.
TEST(PIDController, ChangeRateLimitStartsFromZero) {
    CPIDController c;
    c.SetControlPeriod(1.0);
    c.SetStartValues(0.0f);
    PIDInputs in = Inputs(1.0f, 0.0f, 0.0f);
    in.ChangeRateLimit = 10.0f;   // % per s
    in.MVLowerLimit = 20.0f;
    EXPECT_NEAR(c.Step(in, 0.0, 100.0), 10.0, 1e-6);   // not 30
    EXPECT_NEAR(c.Step(in, 0.0, 100.0), 20.0, 1e-6);
    EXPECT_NEAR(c.Step(in, 0.0, 100.0), 30.0, 1e-6);
}

// The set-point filter: a 2-DOF step response, and the jump to the SP when
// the filtered value would stall behind a rising SP.
TEST(PIDController, SetPointFilterAndStallJump) {
    CPIDController c;
    c.SetStartValues(100.0f);
    const PIDInputs in = Inputs(10.0f, 20.0f, 0.0f, 0.4f);
    c.Step(in, 100.0, 110.0);
    const PIDParams& p = c.Params();
    const float expected = p.SPFilterA * 100.0f + p.SPFilterB * 110.0f + p.SPFilterC * (110.0f - 100.0f);
    EXPECT_FLOAT_EQ(c.Signals().SPFilt, expected);
    EXPECT_GT(c.Signals().SPFilt, 100.0f);
    EXPECT_LT(c.Signals().SPFilt, 110.0f);

    // With a very long integral time the filter cannot move by one unit in
    // the last place: it would stall below the SP, so it jumps to it.
    CPIDController s;
    s.SetStartValues(100.0f);
    const float justAbove = std::nextafter(100.0f, 200.0f);
    const PIDInputs slow = Inputs(10.0f, 9999.0f, 0.0f, 1.0f);
    s.Step(slow, 100.0, static_cast<double>(justAbove));
    EXPECT_EQ(s.Signals().SPFilt, justAbove);
}

// A settled loop must not leave a subnormal float in the derivative state
// (every later evaluation would run several times slower).
TEST(PIDController, SettledDerivativeFlushesToZero) {
    CPIDController c;
    c.SetStartValues(50.0f);
    const PIDInputs in = Inputs(10.0f, 100.0f, 50.0f, 0.5f);   // filter 0.9967: slow decay
    c.Step(in, 51.0, 50.0);
    for (int n = 0; n < 200000; ++n) {
        c.Step(in, 51.0, 50.0);
        ASSERT_NE(std::fpclassify(c.Signals().DTerm), FP_SUBNORMAL) << "after " << n;
    }
    EXPECT_EQ(c.Signals().DTerm, 0.0f);
}

// A changed P between evaluations must take effect at once (the cached
// coefficients must not go stale).
TEST(PIDController, ChangedValuesTakeEffectAtNextEvaluation) {
    CPIDController c;
    c.SetStartValues(0.0f);
    PIDInputs in = Inputs(100.0f, 0.0f, 0.0f);
    EXPECT_NEAR(c.Step(in, 0.0, 10.0), 10.0, 1e-6);
    in.P = 50.0f;
    EXPECT_NEAR(c.Step(in, 0.0, 10.0), 20.0, 1e-6);
    EXPECT_FLOAT_EQ(c.Params().Kp, 2.0f);
    c.SetControlPeriod(1.0);   // a new period recomputes Ki with the same values
    in.I = 10.0f;
    c.Step(in, 0.0, 10.0);
    EXPECT_FLOAT_EQ(c.Params().Ki, 1.0f * 2.0f / 10.0f);
}

// Evaluations in a batch must give exactly what single evaluations give.
TEST(PIDController, BatchEqualsSingleEvaluations) {
    std::vector<double> pvs, sps;
    for (int n = 0; n < 500; ++n) {
        pvs.push_back(20.0 + 30.0 * std::sin(n * 0.05));
        sps.push_back(n < 100 ? 30.0 : 45.0 + 0.01 * n);
    }
    PIDInputs in = Inputs(15.0f, 60.0f, 12.0f, 0.35f);
    in.ChangeRateLimit = 5.0f;
    in.MVLowerLimit = 5.0f;
    CPIDController single;
    single.SetStartValues(20.0f);
    std::vector<double> expected;
    for (size_t n = 0; n < pvs.size(); ++n) expected.push_back(single.Step(in, pvs[n], sps[n]));

    CPIDController batch;
    batch.SetStartValues(20.0f);
    std::vector<double> got;
    for (size_t start = 0; start < pvs.size(); start += 7) {
        batch.StepMany(
            7, in,
            [&](long j, float& pv, float& sp) {
                const size_t n = start + static_cast<size_t>(j);
                if (n >= pvs.size()) return false;
                pv = static_cast<float>(pvs[n]);
                sp = static_cast<float>(sps[n]);
                return true;
            },
            [&](long, float mv) {
                got.push_back(mv);
                return true;
            });
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t n = 0; n < got.size(); ++n) ASSERT_EQ(got[n], expected[n]) << n;
    EXPECT_EQ(batch.Signals().IntegralAcc, single.Signals().IntegralAcc);
    EXPECT_EQ(batch.Signals().SPFiltPrev, single.Signals().SPFiltPrev);
    const PIDParams& a = batch.Params();
    const PIDParams& b = single.Params();
    EXPECT_EQ(a.MVUpperLimit, b.MVUpperLimit);
    EXPECT_EQ(a.MVLowerLimit, b.MVLowerLimit);
    EXPECT_EQ(a.Kp, b.Kp);
    EXPECT_EQ(a.Ki, b.Ki);
    EXPECT_EQ(a.Kd, b.Kd);
    EXPECT_EQ(a.DerivFilter, b.DerivFilter);
    EXPECT_EQ(a.SPFilterC, b.SPFilterC);
}

using PIDStepStore = SimulationTest;

// PIDStep must take its values from the current run and the simulation-only
// settings of the store.
TEST_F(PIDStepStore, ReadsCurrentRunValues) {
    SetRun(0.0, 0.0, 0.0, 50.0, 0.0, 0.0, 0.5);
    ASSERT_TRUE(P().SetManual_Reset_Value(12.0f));
    ASSERT_TRUE(P().NowRun().SetMVUpperLimit(80.0f));
    CPIDController c;
    c.SetStartValues(0.0f);
    EXPECT_NEAR(PIDStep(c, P(), 0.0, 10.0), 20.0, 1e-6);   // Kp 2
    EXPECT_NEAR(PIDStep(c, P(), 0.0, 10.0), 32.0, 1e-6);   // + manual reset 12
    EXPECT_NEAR(PIDStep(c, P(), 0.0, 100.0), 80.0, 1e-6);  // upper limit of the run
}

}  // namespace
