#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "identification/DeadTimeSearch.h"
#include "tests/identification/IdentFixture.h"

namespace {

// Dead time as whole samples plus a sub-step index of the interpolation.
TEST(ComputeShift, WholeSamplesAndFraction) {
    const struct {
        double L, dt;
        int div;
        int s, f;
    } cases[] = {
        {2.5, 1.0, 10, 3, 5},   // half a sample: entry 5 of the row three back
        {2.0, 1.0, 10, 2, 0},
        {0.0, 1.0, 10, 0, 0},
        {0.75, 1.0, 4, 1, 1},
        {25.0, 10.0, 10, 3, 5},
        {2.5, 0.0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        const DeadTimeShift r = ComputeShift(c.L, c.dt, c.div);
        EXPECT_EQ(r.shift, c.s) << c.L;
        EXPECT_EQ(r.fraction, c.f) << c.L;
    }
}

// Entry f of row i lies f/D of the way to the next row; the last row has no next.
TEST(MvInterpolation, EntriesBetweenRows) {
    const SeriesRow rows[] = {{0, 0, 10.0, 0}, {1, 0, 20.0, 0}, {2, 0, 40.0, 0}};
    const CMvInterpolation table(rows, 3, 10);
    EXPECT_EQ(table.Entry(0, 0), 10.0);
    EXPECT_DOUBLE_EQ(table.Entry(0, 5), 15.0);
    EXPECT_DOUBLE_EQ(table.Entry(1, 3), 26.0);
    EXPECT_EQ(table.Entry(2, 7), 40.0);
}

// The tables keep the model output of exactly the candidate the search
// takes: upward the last of the smallest errors, downward the first.
TEST(CandidateTable, KeepsOutputOfTheCandidateTheSearchTakes) {
    auto add = [](CCandidateTable& t, double err, double marker) {
        CandidateRecord* r = t.Next();
        r->AveErrVal = err;
        t.NextOutput()[0] = marker;
        t.Commit(1, 1);
    };
    CCandidateTable back(CCandidateTable::TieRule::KeepLater);
    back.Clear();
    add(back, 5.0, 0);
    add(back, 2.0, 1);
    add(back, 3.0, 2);
    add(back, 2.0, 3);
    EXPECT_EQ(back.KeptIndex(), 3);
    EXPECT_EQ(back.Output(3)[0], 3.0);
    EXPECT_EQ(back.Output(1), nullptr);

    CCandidateTable front(CCandidateTable::TieRule::KeepEarlier);
    front.Clear();
    add(front, std::numeric_limits<double>::quiet_NaN(), 0);
    add(front, 2.0, 1);
    add(front, 2.0, 2);
    EXPECT_EQ(front.KeptIndex(), 1);
    EXPECT_EQ(front.Output(1)[0], 1.0);

    // A fit that wrote no output (singular) leaves zeros, as a cleared record would.
    CCandidateTable t(CCandidateTable::TieRule::KeepLater);
    t.Clear();
    t.Next()->AveErrVal = DBL_MAX;
    t.NextOutput()[0] = 9.0;
    t.Commit(0, 10);
    EXPECT_EQ(t.Output(0)[0], 0.0);
}

// A table refuses a 101st candidate.
TEST(CandidateTable, HoldsAtMostOneHundred) {
    CCandidateTable t(CCandidateTable::TieRule::KeepLater);
    t.Clear();
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(t.Next(), nullptr);
        t.Commit(0, 0);
    }
    EXPECT_TRUE(t.Full());
    EXPECT_EQ(t.Next(), nullptr);
}

class Search : public IdentTest {
protected:
    // Data2 of the model y(k) = 0.5 y(k-1) + 0.3 y(k-2) + 0.1 y(k-3) + 0.04 u(k-1-s)
    // + 0.03 u(k-2-s) + 0.02 u(k-3-s) + 1 where u is MV delayed by `deadTime` through
    // the sub-step interpolation (1 s samples, 10 sub-steps); MV held at random
    // levels after a steady start.
    void MakeData2(long n, double deadTime) {
        std::mt19937 rng(21);
        std::uniform_real_distribution<double> level(0.0, 100.0);
        std::uniform_int_distribution<int> hold(3, 25);
        std::vector<double> mv(static_cast<size_t>(n));
        long i = 0;
        for (; i < 60; ++i) mv[static_cast<size_t>(i)] = 20.0;
        while (i < n) {
            const double v = level(rng);
            for (int h = hold(rng); h > 0 && i < n; --h, ++i) mv[static_cast<size_t>(i)] = v;
        }
        const DeadTimeShift ds = ComputeShift(deadTime, 1.0, 10);
        auto entry = [&](long r) {
            const size_t k = static_cast<size_t>(r);
            return r + 1 < n ? mv[k] + (mv[k + 1] - mv[k]) * ds.fraction / 10 : mv[k];
        };
        const double u0 = mv[0];
        const double yss = (0.09 * u0 + 1.0) / 0.1;
        std::vector<double> y(static_cast<size_t>(n));
        auto yAt = [&](long k) { return k < 0 ? yss : y[static_cast<size_t>(k)]; };
        auto uAt = [&](long k) { return k < 0 ? u0 : entry(k); };
        for (long k = 0; k < n; ++k) {
            const long s = ds.shift;
            y[static_cast<size_t>(k)] = 0.5 * yAt(k - 1) + 0.3 * yAt(k - 2) + 0.1 * yAt(k - 3) +
                                        0.04 * uAt(k - 1 - s) + 0.03 * uAt(k - 2 - s) + 0.02 * uAt(k - 3 - s) + 1.0;
        }
        CSeriesTable& d2 = P().Data2();
        for (long k = 0; k < n; ++k) d2.SetRow(k, SeriesRow{static_cast<double>(k), y[static_cast<size_t>(k)], mv[static_cast<size_t>(k)], 50.0});
        d2.SetCount(n);
        P().SetDelta_t(1.0);
        W().Scope().Lmax = 50.0;
        // The series the searches work on is Data2.
        std::copy(d2.Rows(), d2.Rows() + n, W().Series());
        W().SetSeriesCount(static_cast<int32_t>(n));
    }
    std::vector<double> Ls(const CCandidateTable& t, int count) {
        std::vector<double> out;
        for (int i = 0; i < count; ++i) out.push_back(t[i].UpdateL);
        return out;
    }
};

// Upward from L0 the candidates double their distance: L0, +1, +2, +4, +8
// sub-steps, up to Lag_High (or Lmax).
TEST_F(Search, UpwardCandidatesDoubleTheirStep) {
    MakeData2(400, 0.0);
    P().SetLag_High(1.0);
    const CMvInterpolation table(P().Data2().Rows(), 400, 10);
    int32_t count = 0;
    ASSERT_TRUE(BackSrch(W(), table, W().BackCandidates(), count, 0.0));
    const std::vector<double> got = Ls(W().BackCandidates(), count);
    const std::vector<double> want = {0.0, 0.1, 0.2, 0.4, 0.8};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12);

    W().Scope().Lmax = 0.3;   // the smaller of the two limits ends the series
    ASSERT_TRUE(BackSrch(W(), table, W().BackCandidates(), count, 0.0));
    EXPECT_EQ(count, 3);
}

// Downward a candidate more than one sub-step below the previous one is
// skipped: from 1.0 only 1.0, 0.9 and 0.8; from Lag_Low nothing below it.
TEST_F(Search, DownwardCandidatesAreNotTheMirror) {
    MakeData2(400, 0.0);
    const CMvInterpolation table(P().Data2().Rows(), 400, 10);
    int32_t count = 0;
    ASSERT_TRUE(FrontSrch(W(), table, W().FrontCandidates(), count, 1.0));
    const std::vector<double> got = Ls(W().FrontCandidates(), count);
    const std::vector<double> want = {1.0, 0.9, 0.8};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12);

    ASSERT_TRUE(FrontSrch(W(), table, W().FrontCandidates(), count, 0.0));
    EXPECT_EQ(count, 1);
}

// A search call stops after its 100th candidate (SearchCoef close to 1).
TEST_F(Search, CallStopsAfterHundredCandidates) {
    MakeData2(300, 0.0);
    P().SetSearchCoef(1.01);
    const CMvInterpolation table(P().Data2().Rows(), 300, 10);
    int32_t count = 0;
    ASSERT_TRUE(BackSrch(W(), table, W().BackCandidates(), count, 0.0));
    EXPECT_EQ(count, 100);
    // Each candidate at least one sub-step above the last, far below the limits.
    for (int i = 1; i < count; ++i) EXPECT_GE(W().BackCandidates()[i].UpdateL - W().BackCandidates()[i - 1].UpdateL, 0.1 - 1e-12);
    EXPECT_LT(W().BackCandidates()[99].UpdateL, 20.0);
}

// Clearing RunFlg makes the search fail at its next candidate.
TEST_F(Search, ClearedRunFlagStopsTheSearch) {
    MakeData2(300, 0.0);
    P().SetModelRunFlg(false);
    const CMvInterpolation table(P().Data2().Rows(), 300, 10);
    int32_t count = 0;
    CaptureTrace();
    EXPECT_FALSE(BackSrch(W(), table, W().BackCandidates(), count, 0.0));
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
    EXPECT_NE(Trace().find("[ERROR] RunFlg OFF"), std::string::npos);
    EXPECT_FALSE(BackSrch(W(), table, W().BackCandidates(), count, -1.0));   // negative start
}

// Data made by the model with a dead time of 2.5 s is identified exactly:
// D, coefficients, zero error, Data3 = model output and delayed MV.
TEST_F(Search, FindsTheDeadTimeOfExactData) {
    MakeData2(2000, 2.5);
    ASSERT_TRUE(SrchUselessTm(W()));
    EXPECT_NEAR(P().GetD(), 2.5, 1e-9);
    const ModelCoefficients m = P().GetModelCoefficients();
    EXPECT_NEAR(m.A[0], 0.5, 1e-6);
    EXPECT_NEAR(m.A[1], 0.3, 1e-6);
    EXPECT_NEAR(m.A[2], 0.1, 1e-6);
    EXPECT_NEAR(m.B[0], 0.04, 1e-6);
    EXPECT_NEAR(m.C, 1.0, 1e-5);
    EXPECT_LT(P().GetErr_Average(), 1e-6);

    const SeriesRow* d2 = P().Data2().Rows();
    const SeriesRow* d3 = P().Data3().Rows();
    EXPECT_NEAR(d3[1500].PV, d2[1500].PV, 1e-5);
    EXPECT_EQ(d3[1500].Time, 1500.0);
    EXPECT_EQ(d3[2].MV, d2[0].MV);   // the first s = 3 rows hold the first MV
    EXPECT_DOUBLE_EQ(d3[1000].MV, d2[997].MV + (d2[998].MV - d2[997].MV) * 5 / 10);
    // Progress rises by 20 per moved best with SearchCoef 2, at most 90.
    const int progress = P().GetModelProgress();
    EXPECT_GT(progress, 0);
    EXPECT_TRUE(progress % 20 == 0 || progress == 90) << progress;
}

// With no dead time the very first candidate is the best: it is taken on
// the tie with itself, so its model (not an empty one) is stored.
TEST_F(Search, ZeroDeadTimeKeepsTheFirstCandidate) {
    MakeData2(1000, 0.0);
    ASSERT_TRUE(SrchUselessTm(W()));
    EXPECT_EQ(P().GetD(), 0.0);
    EXPECT_NEAR(P().GetModelCoefficients().A[0], 0.5, 1e-6);
    EXPECT_LT(P().GetErr_Average(), 1e-6);
    EXPECT_NEAR(P().Data3().Rows()[900].PV, P().Data2().Rows()[900].PV, 1e-5);
}

// A constant MV of 0 leaves every candidate singular: the search fails.
TEST_F(Search, SingularEverywhereFails) {
    MakeData2(300, 0.0);
    for (long k = 0; k < 300; ++k) P().Data2().Rows()[k].MV = 0.0;
    CaptureTrace();
    EXPECT_FALSE(SrchUselessTm(W()));
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
    EXPECT_NE(Trace().find("[ERROR] 誤差がDBL_MAX"), std::string::npos);
}

}  // namespace
