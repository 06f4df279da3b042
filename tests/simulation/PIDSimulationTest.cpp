#include <atomic>
#include <cctype>
#include <ostream>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/PIDController.h"
#include "simulation/PIDSimulation.h"
#include "simulation/PlantModel.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

using PIDSimulation = SimulationTest;

// --- The closed loop against a hand-derived answer ---

struct TextbookCase {
    double dt;
    bool easy;
    double expectedPeriod;
};

void PrintTo(const TextbookCase& c, std::ostream* os) { *os << "dt " << c.dt << (c.easy ? " simple" : ""); }

class PIDSimulationTextbook : public SimulationTest, public ::testing::WithParamInterface<TextbookCase> {};

// A pure gain of 0.5 with one sample of delay under P-only control (Kp 1, no
// manual reset) must settle at the textbook offset: PV = SP * K Kp / (1 + K Kp)
// = 10 for SP 30, MV = 20; the first response overshoots to 15 (SP1 - 15).
TEST_P(PIDSimulationTextbook, PureGainPOnlySettlesAtTextbookOffset) {
    const TextbookCase c = GetParam();
    SetDelayProcess(c.dt, 0.0, 0.5);
    SetRun(30.0, 30.0, 0.0, 100.0, 0.0, 0.0, 0.0);
    ASSERT_TRUE(P().SetManual_Reset_Value(0.0f));
    P().NowRun().SetEasySim(c.easy);
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 100.0 * c.dt));
    EXPECT_EQ(controller.ControlPeriod(), c.expectedPeriod);
    const long n = Count();
    ASSERT_GT(n, 50);
    EXPECT_NEAR(Row(n - 2).PV, 10.0, 1e-4);
    EXPECT_NEAR(Row(n - 2).MV, 20.0, 1e-4);
    EXPECT_NEAR(Row(1).PV, 0.0, 1e-9);    // MV lower limit fed before the first evaluation
    EXPECT_NEAR(Row(2).PV, 15.0, 1e-5);   // 0.5 * (30 - 0)
    EXPECT_NEAR(P().NowRun().GetResult().OverShoot, -15.0f, 1e-4);
    EXPECT_EQ(P().GetSimProgress(), 100);
}

INSTANTIATE_TEST_SUITE_P(Modes, PIDSimulationTextbook,
                         ::testing::Values(TextbookCase{1.0, true, 1.0},      // simple simulation
                                           TextbookCase{1.0, false, 0.05},    // 20 sub-steps
                                           TextbookCase{0.06, false, 0.06})); // too fast for sub-steps

// --- Dead time: whole samples and the sub-step that feeds the model ---

struct DeadTimeCase {
    double dt;
    double deadTime;
    bool easy;
    long shift;   // whole samples between the fed MV and the PV it makes
};

void PrintTo(const DeadTimeCase& c, std::ostream* os) {
    *os << "dt " << c.dt << " L " << c.deadTime << (c.easy ? " simple" : "") << " shift " << c.shift;
}

class PIDSimulationDeadTime : public SimulationTest, public ::testing::WithParamInterface<DeadTimeCase> {};

// The model must see the fed MV exactly `shift` samples later (PV(k) =
// MV row (k - 1 - shift) for a pure delay), including the rounding up of the
// fractional part to a whole sample.
TEST_P(PIDSimulationDeadTime, FedMVReachesPVAfterShift) {
    const DeadTimeCase c = GetParam();
    SetDelayProcess(c.dt, c.deadTime);
    SetRun(0.0, 1000.0, 0.0, 100.0, 0.0, 0.0, 0.0);
    ASSERT_TRUE(P().SetManual_Reset_Value(0.0f));
    ASSERT_TRUE(P().NowRun().SetSPRampUpVal(5.0f));
    ASSERT_TRUE(P().NowRun().SetSPRampTmUnit(0));
    P().NowRun().SetEasySim(c.easy);
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 60.0 * c.dt));
    bool varied = false;
    for (long k = c.shift + 2; k < Count() - 1; ++k) {
        ASSERT_DOUBLE_EQ(Row(k).PV, Row(k - 1 - c.shift).MV) << "k=" << k;
        varied = varied || Row(k).PV != Row(k - 1).PV;
    }
    EXPECT_TRUE(varied);
}

INSTANTIATE_TEST_SUITE_P(Shifts, PIDSimulationDeadTime,
                         ::testing::Values(DeadTimeCase{1.0, 3.0, false, 3},    // exact multiple
                                           DeadTimeCase{1.0, 3.98, false, 4},   // rest rounds up to a sample
                                           DeadTimeCase{1.0, 3.5, false, 3},    // half a sample in sub-steps
                                           DeadTimeCase{0.5, 0.0, false, 0},
                                           DeadTimeCase{2.0, 5.0, true, 3},     // simple: rest rounds up
                                           DeadTimeCase{2.0, 4.9, true, 2}));   // simple: rest rounds down

struct SubStepFeedCase {
    double deadTime;
    double feedOffset;   // time after the sample of the evaluation whose MV is fed
};

void PrintTo(const SubStepFeedCase& c, std::ostream* os) { *os << "L " << c.deadTime << " offset " << c.feedOffset; }

class PIDSimulationSubStepFeed : public SimulationTest, public ::testing::WithParamInterface<SubStepFeedCase> {};

// The MV fed for the next sample must be that of sub-step nBitCnt - lSubLoopCnt
// (the main step's when the rest of the dead time is 0). With PV fixed at 0,
// P-only control and an SP rising 1 per second, the MV at time t is t.
TEST_P(PIDSimulationSubStepFeed, FedMVComesFromTheRightSubStep) {
    const SubStepFeedCase c = GetParam();
    SetConstantProcess(1.0, c.deadTime, 0.0);
    SetRun(0.0, 1000.0, 0.0, 100.0, 0.0, 0.0, 0.0);
    ASSERT_TRUE(P().SetManual_Reset_Value(0.0f));
    ASSERT_TRUE(P().NowRun().SetSPRampUpVal(1.0f));
    ASSERT_TRUE(P().NowRun().SetSPRampTmUnit(0));
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 30.0));
    for (long k = 2; k < 25; ++k) EXPECT_NEAR(Row(k + 1).MV, k + c.feedOffset, 1e-4) << "k=" << k;
}

INSTANTIATE_TEST_SUITE_P(Offsets, PIDSimulationSubStepFeed,
                         ::testing::Values(SubStepFeedCase{3.0, 0.0}, SubStepFeedCase{3.5, 0.5},
                                           SubStepFeedCase{3.2, 0.8}, SubStepFeedCase{3.98, 0.0}));

// An SP step between two samples must reach the sub-steps at its own time:
// the sub-step at 10.4 s still sees SP0, the one at 10.5 s SP1.
TEST_F(PIDSimulation, StepBetweenSamplesReachesSubStepsAtItsTime) {
    const std::pair<double, double> cases[] = {{3.5, 80.0},    // fed from the sub-step at 10.5 s
                                               {3.6, 20.0}};   // fed from the sub-step at 10.4 s
    for (const auto& [deadTime, expectedMV] : cases) {
        SetConstantProcess(1.0, deadTime, 0.0);
        SetRun(20.0, 80.0, 10.5, 100.0, 0.0, 0.0, 0.0);
        ASSERT_TRUE(P().SetManual_Reset_Value(0.0f));
        CPIDController controller;
        ASSERT_TRUE(RunPIDSimulation(P(), controller, 15.0));
        EXPECT_NEAR(Row(10).MV, 20.0, 1e-5) << deadTime;
        EXPECT_NEAR(Row(11).MV, expectedMV, 1e-5) << deadTime;
        EXPECT_EQ(Row(10).SP, 20.0);
        EXPECT_EQ(Row(11).SP, 80.0);
    }
}

// --- SP law ---

struct SPLawCase {
    const char* name;
    int sensorType;
    double sp0, sp1, chg;
    float up, down;
    int unit;
    std::vector<std::pair<long, double>> expected;   // (row = second, SP)
};

void PrintTo(const SPLawCase& c, std::ostream* os) { *os << c.name; }

class PIDSimulationSPLaw : public SimulationTest, public ::testing::WithParamInterface<SPLawCase> {};

// Each row must carry the SP of the SP law at its time: SP0 before the
// change, then the ramp (or step) towards SP1, never beyond it.
TEST_P(PIDSimulationSPLaw, RowsFollowTheSPLaw) {
    const SPLawCase& c = GetParam();
    ASSERT_TRUE(S().SetSensor_Type(c.sensorType));
    SetConstantProcess(1.0, 0.0, 20.0);
    SetRun(c.sp0, c.sp1, c.chg, 50.0, 100.0, 0.0, 0.5);
    ASSERT_TRUE(P().NowRun().SetSPRampUpVal(c.up));
    ASSERT_TRUE(P().NowRun().SetSPRampDownVal(c.down));
    ASSERT_TRUE(P().NowRun().SetSPRampTmUnit(c.unit));
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 150.0));
    for (const auto& [t, sp] : c.expected) EXPECT_NEAR(Row(t).SP, sp, 1e-9) << c.name << " t=" << t;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PIDSimulationSPLaw,
    ::testing::Values(
        SPLawCase{"rise per minute", 5, 100, 200, 10, 60, 0, 1, {{5, 100}, {10, 100}, {20, 110}, {100, 190}, {115, 200}}},
        SPLawCase{"rise as a step", 5, 100, 200, 10, 0, 0, 1, {{9, 100}, {10, 200}, {50, 200}}},
        SPLawCase{"rise per hour", 5, 100, 200, 10, 3600, 0, 2, {{20, 110}, {150, 200}}},
        SPLawCase{"fall per second", 5, 200, 100, 10, 0, 30, 0, {{10, 200}, {11, 170}, {13, 110}, {14, 100}, {30, 100}}},
        SPLawCase{"fall as a step", 5, 200, 100, 10, 5, 0, 0, {{9, 200}, {10, 100}}},
        SPLawCase{"fall -1.0 uses rise rate", 5, 200, 100, 10, 2, -1.0f, 0, {{11, 198}, {20, 180}, {100, 100}}},
        SPLawCase{"fall -0.1 uses rise rate", 1, 200, 100, 10, 2, -0.1f, 0, {{11, 198}, {20, 180}}},
        SPLawCase{"fall -1.0 without rise rate steps", 5, 200, 100, 10, 0, -1.0f, 0, {{10, 100}}},
        SPLawCase{"equal SPs ignore ramps", 5, 150, 150, 10, 5, 7, 0, {{5, 150}, {20, 150}, {100, 150}}}),
    [](const ::testing::TestParamInfo<SPLawCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// --- Controller details seen through a run ---

// Without integral time the I part is the manual reset value from the second
// evaluation on; the first fed MV is the P part alone.
TEST_F(PIDSimulation, ZeroIntegralTimeUsesManualReset) {
    SetConstantProcess(1.0, 0.0, 50.0);
    SetRun(60.0, 60.0, 0.0, 100.0, 0.0, 0.0, 0.0);
    ASSERT_TRUE(P().SetManual_Reset_Value(50.0f));
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 5.0));
    EXPECT_NEAR(Row(1).MV, 10.0, 1e-5);
    EXPECT_NEAR(Row(2).MV, 60.0, 1e-5);
    EXPECT_NEAR(Row(4).MV, 60.0, 1e-5);
}

// The MV change-rate limit must start from 0 (the controller's reset state),
// not from the lower MV limit; row 0 holds the lower limit.
TEST_F(PIDSimulation, ChangeRateLimitStartsFromZeroMV) {
    SetConstantProcess(1.0, 0.0, 0.0);
    SetRun(100.0, 100.0, 0.0, 1.0, 0.0, 0.0, 0.0);
    ASSERT_TRUE(P().SetMV_Change_Rate_Limit(10.0f));
    ASSERT_TRUE(P().NowRun().SetMVLowerLimit(20.0f));
    P().NowRun().SetEasySim(true);
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 10.0));
    EXPECT_NEAR(Row(0).MV, 20.0, 1e-6);
    EXPECT_NEAR(Row(1).MV, 10.0, 1e-5);
    EXPECT_NEAR(Row(2).MV, 20.0, 1e-5);
    EXPECT_NEAR(Row(3).MV, 30.0, 1e-5);
}

struct DisturbanceCase {
    float heatFactor;
    double base;   // PV without the disturbance
};

void PrintTo(const DisturbanceCase& c, std::ostream* os) { *os << "heater factor " << c.heatFactor; }

class PIDSimulationDisturbance : public SimulationTest, public ::testing::WithParamInterface<DisturbanceCase> {};

// The step disturbance is on for StepStartTime <= t <= StepEndTime, both ends
// included, and adds to the heater-scaled MV the model sees.
TEST_P(PIDSimulationDisturbance, WindowBoundsAndHeaterFactor) {
    const DisturbanceCase c = GetParam();
    SetDelayProcess(1.0, 0.0);
    SetRun(0.0, 0.0, 0.0, 100.0, 100.0, 0.0, 0.0);
    CSimRun& run = P().NowRun();
    ASSERT_TRUE(run.SetMVUpperLimit(50.0f));   // the MV is held at 50 %
    ASSERT_TRUE(run.SetMVLowerLimit(50.0f));
    ASSERT_TRUE(run.SetStepVal(5.0f));
    ASSERT_TRUE(run.SetStepStartTime(3.0f));
    ASSERT_TRUE(run.SetStepEndTime(6.0f));
    ASSERT_TRUE(run.SetHeatVolumeChg(c.heatFactor));
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 10.0));
    const std::vector<std::pair<long, double>> expected = {
        {1, c.base}, {2, c.base}, {3, c.base + 5}, {6, c.base + 5}, {7, c.base}, {9, c.base}};
    for (const auto& [k, pv] : expected) EXPECT_NEAR(Row(k).PV, pv, 1e-9) << "k=" << k;
}

INSTANTIATE_TEST_SUITE_P(Factors, PIDSimulationDisturbance,
                         ::testing::Values(DisturbanceCase{1.0f, 50.0}, DisturbanceCase{2.0f, 100.0}));

// --- Run boundaries and failures ---

// The series runs to the first sample after the end time.
TEST_F(PIDSimulation, RowsRunToFirstSampleAfterEndTime) {
    SetConstantProcess(1.0, 0.0, 20.0);
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 10.0));
    ASSERT_EQ(Count(), 12);
    EXPECT_EQ(Row(11).Time, 11.0);
    EXPECT_EQ(Row(0).PV, 20.0);
    EXPECT_EQ(P().GetSimProgress(), 100);
}

// A very long end time stops at 60000 rows, as a success.
TEST_F(PIDSimulation, StopsAtRowCapacityAsSuccess) {
    SetConstantProcess(1.0, 0.0, 20.0);
    P().NowRun().SetEasySim(true);
    CPIDController controller;
    ASSERT_TRUE(RunPIDSimulation(P(), controller, 1e9));
    EXPECT_EQ(Count(), kSeriesCapacity);
    EXPECT_EQ(Row(kSeriesCapacity - 1).Time, 59999.0);
    EXPECT_EQ(P().GetSimProgress(), 100);
    EXPECT_NE(P().NowRun().GetResult().MVTotalVal, kNoMVTotalVal);
}

// A negative end time is refused before anything is touched.
TEST_F(PIDSimulation, NegativeEndTimeTouchesNothing) {
    SetConstantProcess(1.0, 0.0, 20.0);
    P().SetSimProgress(42);
    ASSERT_TRUE(P().NowRun().SetCount(5));
    SimResult r = P().NowRun().GetResult();
    r.MVTotalVal = 7.0f;
    ASSERT_TRUE(P().NowRun().SetResult(r));
    CPIDController controller;
    EXPECT_FALSE(RunPIDSimulation(P(), controller, -1.0));
    EXPECT_EQ(P().GetSimProgress(), 42);
    EXPECT_EQ(Count(), 5);
    EXPECT_EQ(P().NowRun().GetResult().MVTotalVal, 7.0f);
}

void ExpectFailureMarks(CProjectData& pd) {
    EXPECT_EQ(pd.NowRun().GetResult().MVTotalVal, kNoMVTotalVal);
    EXPECT_EQ(pd.NowRun().GetResult().OverShoot, kNoOverShoot);
    EXPECT_EQ(pd.GetSimProgress(), 100);
}

// Without a model (Delta_t 0) the run fails with no rows and absent figures.
TEST_F(PIDSimulation, NoModelFailsWithMarks) {
    ASSERT_TRUE(P().NowRun().SetCount(5));
    CPIDController controller;
    EXPECT_FALSE(RunPIDSimulation(P(), controller, 10.0));
    EXPECT_EQ(Count(), 0);
    ExpectFailureMarks(P());
}

// A cleared RunFlg before the start fails at the first sample.
TEST_F(PIDSimulation, ClearedRunFlagFailsAtOnce) {
    SetConstantProcess(1.0, 0.0, 20.0);
    P().SetSimRunFlg(false);
    CPIDController controller;
    EXPECT_FALSE(RunPIDSimulation(P(), controller, 10.0));
    EXPECT_EQ(Count(), 0);
    ExpectFailureMarks(P());
}

// A stop request in the middle of a run: false, the rows so far kept, the
// figures marked absent, progress 100.
TEST_F(PIDSimulation, StopRequestMidRunKeepsRowsSoFar) {
    // 100 s samples give 2000 controller evaluations each: the run would take
    // seconds, so the stop lands well inside it even on a loaded machine.
    SetDelayProcess(100.0, 250.0, 0.5);
    SetRun(0.0, 30.0, 0.0, 100.0, 200.0, 0.0, 0.5);
    CPIDController controller;
    std::atomic<bool> result{true};
    std::thread worker([&] { result = RunPIDSimulation(P(), controller, 100.0 * 59999.0); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (P().GetSimProgress() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    P().SetSimRunFlg(false);
    worker.join();
    EXPECT_FALSE(result.load());
    const long n = Count();
    EXPECT_GT(n, 0);
    EXPECT_LT(n, kSeriesCapacity);
    EXPECT_EQ(Row(n - 1).Time, 100.0 * static_cast<double>(n - 1));
    ExpectFailureMarks(P());
}

// --- Plant step ---

// The model step must refuse negative indexes and indexes past its tables,
// and use row 0 for earlier samples.
TEST(CalcARMAModel, RefusesBadIndexesAndUsesRowZeroBefore) {
    PlantModel m;
    m.A = {0.5, 0.25, 0, 0, 0};
    m.B = {1.0, 2.0, 0, 0, 0};
    m.C = 1.0;
    m.Na = 2;
    m.Nb = 2;
    std::vector<double> pv = {8.0, 0.0, 0.0};
    const std::vector<double> mv = {3.0, 5.0, 7.0};
    EXPECT_FALSE(CalcARMAModel(m, -1, 0, pv, mv, false));
    EXPECT_FALSE(CalcARMAModel(m, 1, -1, pv, mv, false));
    EXPECT_FALSE(CalcARMAModel(m, 3, 0, pv, mv, false));
    EXPECT_FALSE(CalcARMAModel(m, 1, 0, {}, mv, false));
    EXPECT_EQ(pv[1], 0.0);
    // y1 = 0.5*8 + 0.25*8 + 1*3 + 2*3 + 1 (every earlier sample is row 0)
    ASSERT_TRUE(CalcARMAModel(m, 1, 0, pv, mv, false));
    EXPECT_DOUBLE_EQ(pv[1], 16.0);
    // shift 1: u(0) and u(-1) -> row 0; disturbance 2 on each b term
    m.StepVal = 2.0;
    m.HeatFactor = 2.0;
    ASSERT_TRUE(CalcARMAModel(m, 2, 1, pv, mv, true));
    EXPECT_DOUBLE_EQ(pv[2], 0.5 * 16.0 + 0.25 * 8.0 + 1.0 * (2 * 3.0 + 2) + 2.0 * (2 * 3.0 + 2) + 1.0);
}

}  // namespace
