#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/Figures.h"
#include "tests/simulation/SimulationFixture.h"

namespace {

std::vector<SeriesRow> RowsWithPV(const std::vector<double>& pvs, double dt = 2.0) {
    std::vector<SeriesRow> rows;
    for (size_t i = 0; i < pvs.size(); ++i) rows.push_back({dt * double(i), pvs[i], 10.0 * double(i + 1), 0.0});
    return rows;
}

struct FixCase {
    const char* name;
    std::vector<double> pvs;
    bool settled;
    float adjust;
};

// Settling time for the band 100 +- 1 (dt 2 s): the last row and row 0 are
// not examined; edges count as inside.
TEST(FixTimeOf, Cases) {
    const std::vector<FixCase> cases = {
        {"no rows", {}, false, -1.0f},
        {"one row", {50}, true, 0.0f},
        {"two rows", {50, 50}, true, 0.0f},
        {"all inside", {50, 100, 100.5, 99.5, 50}, true, 0.0f},
        {"edges inside", {50, 101, 99, 101, 99, 150}, true, 0.0f},
        {"settles after row 2", {50, 80, 95, 100, 100.2, 99.9, 300}, true, 6.0f},
        {"outside at n-2", {50, 100, 100, 103, 100}, false, -1.0f},
        {"just above edge", {50, 100, 101.0001, 100, 100, 100}, true, 6.0f},
    };
    for (const FixCase& c : cases) {
        const std::vector<SeriesRow> rows = RowsWithPV(c.pvs);
        const FixTimeResult r =
            FixTimeOf(rows.data(), static_cast<long>(rows.size()), 100.0, 1.0, 2.0);
        EXPECT_EQ(r.Settled, c.settled) << c.name;
        EXPECT_EQ(r.AdjustTime, c.adjust) << c.name;
    }
}

// MV integral over rows 0..n-2 in %*s, or energy in Wh with a heater power
// (scaled by the heater factor).
TEST(MVTotalOf, Cases) {
    const std::vector<SeriesRow> rows = RowsWithPV({0, 0, 0, 0});   // MV 10, 20, 30, 40
    EXPECT_EQ(MVTotalOf(rows.data(), 0, 2.0, 0, 1.0), 0.0);
    EXPECT_EQ(MVTotalOf(rows.data(), 1, 2.0, 0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(MVTotalOf(rows.data(), 2, 2.0, 0, 1.0), 20.0);    // row 0 only
    EXPECT_DOUBLE_EQ(MVTotalOf(rows.data(), 4, 2.0, 0, 1.0), 120.0);   // 2 * (10 + 20 + 30)
    EXPECT_DOUBLE_EQ(MVTotalOf(rows.data(), 4, 2.0, 1000, 1.0), 120.0 * 1000.0 / 360000.0);
    EXPECT_DOUBLE_EQ(MVTotalOf(rows.data(), 4, 2.0, 1000, 1.5), 120.0 * 1000.0 * 1.5 / 360000.0);
}

// Overshoot: highest PV of rows 0..n-2 from a start of 0.0, minus SP1.
TEST(OverShootOf, Cases) {
    const std::vector<SeriesRow> rows = RowsWithPV({10, 120, 90, 500});
    EXPECT_DOUBLE_EQ(OverShootOf(rows.data(), 4, 100.0), 20.0);    // last row left out
    EXPECT_DOUBLE_EQ(OverShootOf(rows.data(), 2, 100.0), -90.0);   // row 0 only
    EXPECT_DOUBLE_EQ(OverShootOf(rows.data(), 1, 100.0), -100.0);  // nothing examined
    const std::vector<SeriesRow> cold = RowsWithPV({-30, -20, -25, -10});
    EXPECT_DOUBLE_EQ(OverShootOf(cold.data(), 4, -15.0), 15.0);    // max starts at 0.0
}

using Figures = SimulationTest;

// CalcFixTime must write AdjustTime into the run's record and keep the rest.
TEST_F(Figures, CalcFixTimeWritesOnlyAdjustTime) {
    SetRun(20.0, 100.0, 5.0, 12.0, 80.0, 10.0, 0.4);
    CSimRun& run = S().MemRun();
    ASSERT_TRUE(run.SetResult(P().NowRun().GetResult()));
    const std::vector<SeriesRow> rows = RowsWithPV({20, 80, 99.5, 100.4, 100, 300});
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_TRUE(run.SetRow(static_cast<long>(i), rows[i]));
    ASSERT_TRUE(run.SetCount(static_cast<long>(rows.size())));
    ASSERT_TRUE(run.SetStableRange(1.0f));
    EXPECT_TRUE(CalcFixTime(run, 2.0));
    const SimResult r = run.GetResult();
    EXPECT_EQ(r.AdjustTime, 4.0f);   // row 1 (t = 2) is the last outside
    EXPECT_EQ(r.SP1, 100.0);
    EXPECT_EQ(r.SimP, 12.0);

    ASSERT_TRUE(run.SetCount(0));
    EXPECT_FALSE(CalcFixTime(run, 2.0));
    EXPECT_EQ(run.GetResult().AdjustTime, kNoAdjustTime);
}

// The current run's MV integral and overshoot land in its record.
TEST_F(Figures, CurrentRunFiguresStored) {
    ASSERT_TRUE(P().SetDelta_t(2.0));
    SetRun(20.0, 100.0, 5.0, 12.0, 80.0, 10.0, 0.4);
    CSimRun& run = P().NowRun();
    const std::vector<SeriesRow> rows = RowsWithPV({20, 104, 99, 300});
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_TRUE(run.SetRow(static_cast<long>(i), rows[i]));
    ASSERT_TRUE(run.SetCount(4));
    ASSERT_TRUE(run.SetElectricPower(720));
    ASSERT_TRUE(run.SetHeatVolumeChg(0.5f));
    CalcMVTotalVal(P());
    CalcOverShoot(P());
    EXPECT_FLOAT_EQ(run.GetResult().MVTotalVal, static_cast<float>(2.0 * 60.0 * 720 * 0.5 / 360000.0));
    EXPECT_FLOAT_EQ(run.GetResult().OverShoot, 4.0f);
}

// --- Target SP from the log ---

struct TargetCase {
    const char* name;
    int sensorType;
    int tempUnit;
    std::vector<double> loggedSP;
    bool changed;
    double sp1;
};

// The first logged SP that differs from the first one becomes SP1, limited
// to the set-point range of the input type (types without a range entry use
// the widest range of the table).
TEST_F(Figures, TargetSPFromLog) {
    const std::vector<TargetCase> cases = {
        {"constant log", 5, 0, {50, 50, 50}, false, 77.0},
        {"empty log", 5, 0, {}, false, 77.0},
        {"first change", 5, 0, {50, 50, 120, 130}, true, 120.0},
        {"above degC upper", 5, 0, {50, 1500}, true, 1300.0},
        {"below degC lower", 5, 0, {50, -500}, true, -200.0},
        {"degF upper", 5, 1, {50, 2500}, true, 2300.0},
        {"decimal type upper", 1, 0, {50, 600.0}, true, 500.0},
        {"decimal type inside", 1, 0, {50, 123.4}, true, 123.4},
        {"no range entry, degC", 25, 0, {50, 2500}, true, 2300.0},
        {"no range entry, degC low", 25, 0, {50, -250}, true, -200.0},
        {"no range entry, degF", 25, 1, {50, 3500}, true, 3200.0},
    };
    for (const TargetCase& c : cases) {
        ASSERT_TRUE(S().SetSensor_Type(c.sensorType)) << c.name;
        ASSERT_TRUE(S().SetTemp_Unit(c.tempUnit)) << c.name;
        SetRun(20.0, 77.0, 0.0, 10.0, 10.0, 10.0, 0.5);
        CLogSeries& log = P().LogData();
        log.Clear();
        for (size_t i = 0; i < c.loggedSP.size(); ++i) {
            ASSERT_TRUE(log.SetRecord(static_cast<long>(i), "00:00:00.00", 20.0, 0.0, c.loggedSP[i]));
        }
        ASSERT_TRUE(log.SetCount(static_cast<long>(c.loggedSP.size())));
        EXPECT_EQ(SetTargetSPFromLog(P(), S()), c.changed) << c.name;
        EXPECT_DOUBLE_EQ(P().NowRun().GetResult().SP1, c.sp1) << c.name;
    }
}

// The bounds for types without a set-point range entry are the widest of
// the table, in whole degrees.
TEST(TargetSPBounds, WidestRangeForUnknownTypes) {
    const varnex::SetPointLimits c = TargetSPBounds(25, 0);
    EXPECT_EQ(c.low, -200.0);
    EXPECT_EQ(c.high, 2300.0);
    const varnex::SetPointLimits f = TargetSPBounds(-3, 1);
    EXPECT_EQ(f.low, -300.0);
    EXPECT_EQ(f.high, 3200.0);
    const varnex::SetPointLimits known = TargetSPBounds(1, 0);   // tenths
    EXPECT_EQ(known.low, -1999.0);
    EXPECT_EQ(known.high, 5000.0);
}

}  // namespace
