#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/ATSimulation.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

constexpr double kW1 = 0.8;
const double kK = 3.7313 * std::sqrt(kW1) - 0.4;   // tuning-rule constant for w1 0.8

struct ParamCase {
    const char* name;
    double l, r;
    int unit;
    double p, i, d;
};

// Rounding and limits of the proposed values: P in tenths within 0.1..999.9,
// I and D in the unit's steps, I at most 9999 steps (D then keeps I/D = 2k),
// D at least one step (I then 2k steps).
TEST(ATPIDParam, RoundingAndClamps) {
    const std::vector<ParamCase> cases = {
        {"plain, 1 s", 10.0, 0.5, 0, 4.0, 29.0, 5.0},
        {"plain, 0.1 s", 10.0, 0.5, 1, 4.0, 29.4, 5.0},
        {"P rounds to tenths", 10.0, 0.1575, 0, 1.3, 29.0, 5.0},   // 1.26 -> 1.3
        {"P below 0.05 raised", 10.0, 0.004, 0, 0.1, 29.0, 5.0},
        {"P above 999.9 cut", 10.0, 200.0, 0, 999.9, 29.0, 5.0},
        {"D below one step", 0.8, 10.0, 0, 6.4, 5.0, 1.0},
        {"D below one step, 0.1 s", 0.08, 10.0, 1, 0.6, 0.5, 0.1},
        {"I above 9999 steps", 400.0, 0.01, 1, 3.2, 999.9, 170.2},
        {"no cycle (L 0)", 0.0, 0.0, 0, 0.1, 5.0, 1.0},
    };
    for (const ParamCase& c : cases) {
        CATContext ctx;
        ctx.Record().L = c.l;
        ctx.Record().R = c.r;
        ASSERT_TRUE(ATPIDParam(ctx, kW1, c.unit)) << c.name;
        EXPECT_NEAR(ctx.Record().P, c.p, 1e-9) << c.name;
        EXPECT_NEAR(ctx.Record().I, c.i, 1e-9) << c.name;
        EXPECT_NEAR(ctx.Record().D, c.d, 1e-9) << c.name;
    }
    EXPECT_EQ(std::trunc(2.0 * kK), 5.0);   // the "2k" of the table above
}

// A w1 so small that the rule's k is not positive would give a negative
// integral time; it is refused.
TEST(ATPIDParam, RefusesNonPositiveRuleConstant) {
    CATContext ctx;
    ctx.Record().L = 10.0;
    ctx.Record().R = 1.0;
    EXPECT_FALSE(ATPIDParam(ctx, 0.01, 0));
}

class ATSimulation_ : public SimulationTest {
protected:
    // y = 0.9 y + 0.4 u: gain 4 per %, 400 at full output.
    void SetFirstOrderModel(double deadTime) { SetModel({0.9, 0.0}, {0.4, 0.0}, 0.0, 1.0, deadTime, 0.0); }
};

// Limit-cycle figures from a hand-made cycle (Spat 10, LHys 1, dt 1): rows
// before the second crossing are ignored; Ton counts the stretch at or below
// 9, Toff the stretch at or above 10 after it.
TEST_F(ATSimulation_, LimitCycleAnalysisOfKnownCycle) {
    CATContext ctx;
    const std::vector<double> pv = {0, 5, 11, 12, 9.5, 8.5, 8.0, 9.5, 10.5, 11.5, 10.0, 8.9};
    for (size_t i = 0; i < pv.size(); ++i) ctx.Rows()[i].PV = pv[i];
    ctx.SetCount(static_cast<long>(pv.size()));
    ctx.Record().Spat = 10.0;
    ATInputs in;
    in.DeltaT = 1.0;
    in.LHys = 1.0;
    in.MVon = 100.0;
    in.MVoff = 0.0;
    ASSERT_TRUE(ATLmtCycleAnalyze(ctx, in, P()));
    // Ton 2 (rows 5, 6), Toff 3 (rows 8..10); au 1.5, ad 1.
    const double l = 0.5 * std::sqrt(6.0);
    EXPECT_NEAR(ctx.Record().L, l, 1e-12);
    EXPECT_NEAR(ctx.Record().R, std::numbers::pi * 2.5 / (0.5 * 100.0 * 4.0 / 100.0 * l), 1e-12);
}

// The whole procedure on a first-order model with dead time proposes PID
// values inside the controller's ranges, in whole seconds.
TEST_F(ATSimulation_, ProposesValuesForFirstOrderModel) {
    SetFirstOrderModel(4.0);
    SetRun(0.0, 200.0, 0.0, 10.0, 10.0, 10.0, 0.5);
    CATContext ctx;
    const ATResult r = ATSimulation(P(), ctx, 0);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(ctx.Record().Spat, 200.0);
    EXPECT_GT(ctx.Record().L, 0.0);
    EXPECT_GT(ctx.Record().R, 0.0);
    EXPECT_GE(r.P, 0.1);
    EXPECT_LE(r.P, 999.9);
    EXPECT_EQ(r.I, std::trunc(r.I));
    EXPECT_GE(r.D, 1.0);
    EXPECT_EQ(r.P, ctx.Record().P);
    EXPECT_EQ(r.I, ctx.Record().I);
    EXPECT_EQ(r.D, ctx.Record().D);
    // The relay series ends at the fourth switch, with times i * dt.
    const long n = ctx.GetCount();
    ASSERT_GT(n, 4);
    EXPECT_EQ(ctx.Rows()[n - 1].Time, static_cast<double>(n - 1));
    int switches = 0;
    for (long i = 1; i < n; ++i) switches += ctx.Rows()[i].MV != ctx.Rows()[i - 1].MV ? 1 : 0;
    EXPECT_EQ(switches, 3);   // the fourth switch decides the MV of row n, not stored
}

// SP1 above 3200 runs the AT at 3200.
TEST_F(ATSimulation_, SetPointAbove3200RunsAt3200) {
    ModelCoefficients m;
    m.A = {0.9, 0.0, 0, 0, 0};
    m.B = {4.0, 0.0, 0, 0, 0};   // up to 4000 at full output
    P().SetModelCoefficients(m);
    ASSERT_TRUE(P().SetDelta_t(1.0));
    ASSERT_TRUE(P().SetD(2.0));
    SetRun(0.0, 5000.0, 0.0, 10.0, 10.0, 10.0, 0.5);
    CATContext ctx;
    EXPECT_TRUE(ATSimulation(P(), ctx, 0).Ok);
    EXPECT_EQ(ctx.Record().Spat, 3200.0);
}

// A set point below LHys starts the relay off; here PV then never falls to
// the lower switching point, so no cycle forms.
TEST_F(ATSimulation_, RelayStartsOffBelowHysteresis) {
    SetFirstOrderModel(1.0);
    CATContext ctx;
    ctx.Record().Spat = 0.5;
    ATInputs in = ATInputsFromStore(P());
    in.LHys = 0.8;
    in.MVoff = 0.0;
    EXPECT_FALSE(ATLmtCycleCreate(ctx, in, P()));
    EXPECT_EQ(ctx.Rows()[0].MV, 0.0);
    EXPECT_EQ(ctx.GetCount(), 0);
}

// A process that cannot reach the AT set point gives no limit cycle after
// 60000 samples, and no values.
TEST_F(ATSimulation_, NoLimitCycleFails) {
    SetFirstOrderModel(1.0);          // at most 400
    SetRun(0.0, 1000.0, 0.0, 10.0, 10.0, 10.0, 0.5);
    CATContext ctx;
    const ATResult r = ATSimulation(P(), ctx, 0);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.P, 0.0);
    EXPECT_EQ(r.I, 0.0);
    EXPECT_EQ(r.D, 0.0);
    EXPECT_NEAR(ctx.Rows()[kSeriesCapacity - 1].PV, 400.0, 1e-6);   // it ran to the end
}

// Bad unit, stop request and missing model all fail without values.
TEST_F(ATSimulation_, FailuresGiveNoValues) {
    SetFirstOrderModel(4.0);
    SetRun(0.0, 200.0, 0.0, 10.0, 10.0, 10.0, 0.5);
    CATContext ctx;
    EXPECT_FALSE(ATSimulation(P(), ctx, 2).Ok);

    P().SetATRunFlg(false);
    EXPECT_FALSE(ATSimulation(P(), ctx, 0).Ok);
    P().SetATRunFlg(true);

    ASSERT_TRUE(P().SetDelta_t(0.0));
    const ATResult r = ATSimulation(P(), ctx, 1);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.P, 0.0);
}

// The AT model step: negative index refused, earlier samples read row 0, no
// heater factor and no disturbance.
TEST_F(ATSimulation_, ModelStepUsesRowZeroBeforeStart) {
    CATContext ctx;
    PlantModel m;
    m.A = {0.5, 0.25, 0, 0, 0};
    m.B = {1.0, 2.0, 0, 0, 0};
    m.C = 1.0;
    m.Na = 2;
    m.Nb = 2;
    ctx.Rows()[0] = {0.0, 8.0, 3.0, 0.0};
    ctx.Rows()[1] = {1.0, 16.0, 5.0, 0.0};
    double pv = 0.0;
    EXPECT_FALSE(ATARMAModel(ctx, m, -1, 0, pv));
    ASSERT_TRUE(ATARMAModel(ctx, m, 2, 1, pv));
    // 0.5*16 + 0.25*8 + 1*MV(0) + 2*MV(-1 -> 0) + 1
    EXPECT_DOUBLE_EQ(pv, 8.0 + 2.0 + 3.0 + 6.0 + 1.0);
}

}  // namespace
