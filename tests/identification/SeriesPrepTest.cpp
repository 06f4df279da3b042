#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "identification/SeriesPrep.h"
#include "tests/identification/IdentFixture.h"

namespace {

// "hh:mm:ss.ff" of a time given in hundredths of a second.
std::string Clock(long hundredths) {
    const long s = hundredths / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%02ld", s / 3600, (s % 3600) / 60, s % 60, hundredths % 100);
    return text;
}

class SeriesPrep : public IdentTest {
protected:
    // Log records at the given times (hundredths of a second) with PV = pv(i).
    void FillLog(const std::vector<long>& times, const std::function<double(long)>& pv,
                 const std::function<double(long)>& mv = [](long) { return 0.0; },
                 const std::function<double(long)>& sp = [](long) { return 100.0; }) {
        CLogSeries& log = P().LogData();
        log.Clear();
        for (size_t i = 0; i < times.size(); ++i) {
            const long idx = static_cast<long>(i);
            log.SetRecord(idx, Clock(times[i]), pv(idx), mv(idx), sp(idx));
        }
        log.SetCount(static_cast<long>(times.size()));
    }
    static std::vector<long> EvenTimes(long count, long stepHundredths, long start = 36000L * 100) {
        std::vector<long> t;
        for (long i = 0; i < count; ++i) t.push_back(start + i * stepHundredths);
        return t;
    }
};

// The grid period is cut to one significant digit with a single-precision
// power of ten, so an exact tenth below 1 s loses one tenth.
TEST(GridPeriod, CutsToOneDigitWithSinglePrecisionTenths) {
    const struct {
        double mean;
        double digit;
        float power;
    } cases[] = {{1.02, 1, 1.0f}, {0.999, 9, 0.1f}, {2.7, 2, 1.0f},  {15.0, 1, 10.0f}, {1.0, 1, 1.0f},
                 {0.5, 4, 0.1f},  {0.3, 2, 0.1f},   {0.8, 7, 0.1f},  {250.0, 2, 100.0f}, {0.05, 5, 0.01f}};
    for (const auto& c : cases) {
        EXPECT_EQ(GridPeriod(c.mean), c.digit * static_cast<double>(c.power)) << c.mean;
    }
    EXPECT_EQ(static_cast<float>(GridPeriod(0.5)), 0.4f);
}

// Log time texts: hours past 23 (a log across midnight) still count.
TEST(LogTimeSeconds, ReadsHoursMinutesSecondsWithFraction) {
    EXPECT_DOUBLE_EQ(LogTimeSeconds("10:00:01.50"), 36001.5);
    EXPECT_DOUBLE_EQ(LogTimeSeconds("24:00:01.00"), 86401.0);
    EXPECT_DOUBLE_EQ(LogTimeSeconds("12:00:00.5"), 43200.5);
}

// A log recorded every second becomes Data1 unchanged, times from 0 s.
TEST_F(SeriesPrep, OneSecondLogIsCopiedOntoTheGrid) {
    FillLog(EvenTimes(50, 100), [](long i) { return 20.0 + i * 0.7; }, [](long i) { return i * 1.5; },
            [](long i) { return i < 10 ? 50.0 : 80.0; });
    ASSERT_TRUE(ReSample1(W()));
    EXPECT_EQ(W().Scope().DeltaT, 1.0f);
    EXPECT_EQ(W().Scope().TotalTime, 49.0f);
    const CSeriesTable& d1 = P().Data1();
    ASSERT_EQ(d1.GetCount(), 50);
    for (long i = 0; i < 50; ++i) {
        SeriesRow r;
        d1.GetRow(i, r);
        EXPECT_EQ(r.Time, static_cast<double>(i));
        EXPECT_EQ(r.PV, 20.0 + i * 0.7);
        EXPECT_EQ(r.MV, i * 1.5);
        EXPECT_EQ(r.SP, i < 10 ? 50.0 : 80.0);
    }
}

// A half-second log gets the 0.4 s grid and linearly interpolated values;
// the set point is taken from the next record, not interpolated.
TEST_F(SeriesPrep, HalfSecondLogIsInterpolatedOntoPointFourGrid) {
    FillLog(EvenTimes(21, 50), [](long i) { return 10.0 * 0.5 * i; }, [](long i) { return 2.0 * i; },
            [](long i) { return static_cast<double>(i); });
    ASSERT_TRUE(ReSample1(W()));
    EXPECT_EQ(W().Scope().DeltaT, 0.4f);
    const CSeriesTable& d1 = P().Data1();
    ASSERT_EQ(d1.GetCount(), 25);   // 0, 0.4, ..., 9.6: the 0.4 grid is a hair above 0.4, so 10.0 is missed
    SeriesRow r;
    d1.GetRow(3, r);                // 1.2 s lies between the records at 1.0 and 1.5 s
    EXPECT_NEAR(r.Time, 1.2, 1e-6);
    EXPECT_NEAR(r.PV, 12.0, 1e-6);
    EXPECT_NEAR(r.MV, 2.0 * 2.4, 1e-6);
    EXPECT_EQ(r.SP, 3.0);
}

// A record that produces no grid row is skipped by the interpolation: the
// next row interpolates from the last record that produced one.
TEST_F(SeriesPrep, RecordWithoutGridRowIsSkippedByInterpolation) {
    FillLog({0, 50, 200}, [](long i) { return i == 0 ? 0.0 : (i == 1 ? 100.0 : 10.0); });
    ASSERT_TRUE(ReSample1(W()));
    EXPECT_EQ(W().Scope().DeltaT, 1.0f);
    SeriesRow r;
    P().Data1().GetRow(1, r);
    EXPECT_DOUBLE_EQ(r.PV, 5.0);   // halfway from record 0 (0) to record 2 (10)
    EXPECT_EQ(P().Data1().GetCount(), 3);
}

// No span to resample: one record, equal first and last times, or times
// running backwards all fail without touching Data1, each with its reason.
TEST_F(SeriesPrep, LogWithoutPositiveSpanFails) {
    const struct {
        std::vector<long> times;
        ModelFailure reason;
    } cases[] = {
        {{100}, ModelFailure::kTooFewRows},
        {{100, 500, 100}, ModelFailure::kTimesNotAdvancing},
        {{9000, 8000, 7000}, ModelFailure::kTimesNotAdvancing},
    };
    for (const auto& c : cases) {
        P().Data1().SetCount(7);
        W().ResultCode()[0].clear();
        FillLog(c.times, [](long) { return 1.0; });
        EXPECT_FALSE(ReSample1(W()));
        EXPECT_EQ(W().ResultCode()[0], "EMSoft");
        EXPECT_EQ(W().Failure(), c.reason) << c.times.size();
        EXPECT_EQ(P().Data1().GetCount(), 7);
    }
}

// A log longer than 60000 s is cut at the first grid time above 60000 s.
TEST_F(SeriesPrep, LogLongerThanSixtyThousandSecondsIsCut) {
    FillLog(EvenTimes(32500, 200, 0), [](long i) { return static_cast<double>(i); });
    ASSERT_TRUE(ReSample1(W()));
    const CSeriesTable& d1 = P().Data1();
    ASSERT_EQ(d1.GetCount(), 30001);
    SeriesRow r;
    d1.GetRow(30000, r);
    EXPECT_EQ(r.Time, 60000.0);
}

// A grid that needs more than 60000 rows fails instead of writing past the
// end of the table (a 0.9 s grid over a 60000-record log).
TEST_F(SeriesPrep, GridBeyondTableCapacityFails) {
    std::vector<long> times;
    for (long i = 0; i < 60000; ++i) times.push_back(std::lround(i * 99.9));
    FillLog(times, [](long i) { return static_cast<double>(i); });
    P().Data1().SetCount(5);
    EXPECT_FALSE(ReSample1(W()));
    EXPECT_FLOAT_EQ(W().Scope().DeltaT, 0.9f);
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kGridTooLarge);
    EXPECT_EQ(P().Data1().GetCount(), 5);
}

// The step time is the first set-point change (compared in single
// precision), or one grid period before MV first rises from 0.
TEST_F(SeriesPrep, StepTimeFromSetPointOrMvStep) {
    double tsp = -1;
    int32_t idx = -1;
    FillData1(100, 2.0, [](double t) { return 20.0 + t; }, [](double) { return 30.0; },
              [](double t) { return t < 40.0 ? 100.0 : 150.0; });
    ASSERT_TRUE(GetTsp(W(), tsp, idx));
    EXPECT_EQ(tsp, 40.0);
    EXPECT_EQ(idx, 20);
    EXPECT_EQ(W().Scope().StepHeight, 50.0);

    // A set-point wobble below single precision is no step; MV goes 5 -> 0 -> 0 -> 40.
    FillData1(100, 2.0, [](double) { return 25.0; },
              [](double t) { return t < 10.0 ? 5.0 : (t < 30.0 ? 0.0 : 40.0); },
              [](double t) { return t < 50.0 ? 100.0 : 100.000001; });
    ASSERT_TRUE(GetTsp(W(), tsp, idx));
    EXPECT_EQ(tsp, 28.0);
    EXPECT_EQ(idx, 14);
    EXPECT_EQ(W().Scope().StepHeight, 75.0);   // SP - PV at the MV step

    FillData1(100, 2.0, [](double) { return 25.0; }, [](double) { return 10.0; }, [](double) { return 100.0; });
    EXPECT_FALSE(GetTsp(W(), tsp, idx));
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
}

class RampScope : public SeriesPrep {
protected:
    // 1 s grid, set point 0 -> 100 at 100 s, PV a ramp from 0 at 100 s to 100 at 200 s.
    void SetUp() override {
        SeriesPrep::SetUp();
        FillData1(1000, 1.0, [](double t) { return t < 100 ? 0.0 : (t < 200 ? t - 100.0 : 100.0); },
                  [](double t) { return t < 100 ? 0.0 : 50.0; }, [](double t) { return t < 100 ? 0.0 : 100.0; });
    }
};

// Rise time between the 10 % and 90 % levels; only upward crossings count.
TEST_F(RampScope, RiseTimeBetweenTheLevels) {
    double tr = 0;
    ASSERT_TRUE(GetRiseTime(100, 0, 1000, W(), tr));
    EXPECT_EQ(tr, 80.0);
    // A falling PV never crosses upward.
    FillData1(500, 1.0, [](double t) { return 100.0 - 0.1 * t; }, [](double) { return 1.0; },
              [](double t) { return t < 10 ? 0.0 : 1.0; });
    CaptureTrace();
    EXPECT_FALSE(GetRiseTime(10, 0, 500, W(), tr));
    EXPECT_NE(Trace().find("[ERROR] No tr"), std::string::npos);
    EXPECT_FALSE(GetRiseTime(0, 0, 500, W(), tr));   // no step index
}

// The automatic range runs from tsp - tr to tsp + ktend * tr.
TEST_F(RampScope, AutomaticRangeFromRiseTime) {
    ASSERT_TRUE(SetAutoModelScope(100, W(), 100.0));
    EXPECT_EQ(P().GetModel_Create_Start(), 20);
    EXPECT_EQ(P().GetModel_Range_Start(), 20);
    EXPECT_EQ(P().GetModel_Create_End(), 340);
    EXPECT_EQ(P().GetModel_Range_End(), 340);
    EXPECT_EQ(P().GetModel_Create_Max(), 500);
    EXPECT_FALSE(SetAutoModelScope(0, W(), 100.0));
}

// The range in seconds maps onto Data1 indexes; search limits follow.
TEST_F(RampScope, RangeSelectionAndSearchLimits) {
    P().SetModel_Create_End(400);
    ASSERT_TRUE(P().SetModel_Range_Start(20));
    ASSERT_TRUE(P().SetModel_Range_End(340));
    ASSERT_TRUE(SelectModelRange(W(), true));
    EXPECT_EQ(W().Scope().StartIndex, 20);
    EXPECT_EQ(W().Scope().EndIndex, 340);
    EXPECT_EQ(W().Scope().Count, 321);
    EXPECT_EQ(P().GetModel_Create_Max(), 500);

    ASSERT_TRUE(SetUselessMaxTime(100, 100.0, W()));
    EXPECT_DOUBLE_EQ(W().Scope().Lmax, 24.0);      // min(0.1 * (340 - 100), 0.5 * 80)
    EXPECT_DOUBLE_EQ(W().Scope().RiseTime, 80.0);
    EXPECT_DOUBLE_EQ(W().Scope().DeltaTMax, 8.0);  // ktmax * tr
}

// An end beyond the last grid time is taken as the last grid time; a start
// beyond the data fails instead of keeping an old range.
TEST_F(RampScope, RangeEndBeyondDataIsClampedAndStartBeyondFails) {
    P().SetModel_Create_End(1500);
    ASSERT_TRUE(P().SetModel_Range_Start(900));
    ASSERT_TRUE(P().SetModel_Range_End(1000));
    ASSERT_TRUE(SelectModelRange(W(), false));
    EXPECT_EQ(W().Scope().StartIndex, 900);
    EXPECT_EQ(W().Scope().EndIndex, 999);
    EXPECT_EQ(W().Scope().Count, 100);

    ASSERT_TRUE(P().SetModel_Range_Start(1200));
    ASSERT_TRUE(P().SetModel_Range_End(1300));
    EXPECT_FALSE(SelectModelRange(W(), false));
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kRangeOutsideLog);
}

// Reference moving average, summed term by term in window order.
std::vector<SeriesRow> ReferenceAverage(const CSeriesTable& d1, int32_t start, int32_t count, int32_t n) {
    std::vector<SeriesRow> out(static_cast<size_t>(count));
    const int32_t h = (n - 1) / 2;
    const double r = (n - 1) * 0.5 - h;
    const long total = d1.GetCount();
    for (int32_t j = 0; j < count; ++j) {
        const long c = start + j;
        double pv = 0.0;
        double mv = 0.0;
        for (long d = c - h - 1; d <= c + h + 1; ++d) {
            const long idx = d < 0 ? 0 : (d >= total ? total - 1 : d);
            const double w = (d == c - h - 1 || d == c + h + 1) ? r : 1.0;
            pv += w * d1.Rows()[idx].PV;
            mv += w * d1.Rows()[idx].MV;
        }
        out[static_cast<size_t>(j)] = SeriesRow{d1.Rows()[c].Time, pv / n, mv / n, d1.Rows()[c].SP};
    }
    return out;
}

// A window of 4 samples weighs (1/2, 1, 1, 1, 1/2) / 4; the first row
// stands in for data before the table.
TEST_F(SeriesPrep, EvenWindowHasHalfWeightsAtItsEnds) {
    FillData1(20, 1.0, [](double t) { return t * t; }, [](double t) { return 100.0 - t; }, [](double) { return 5.0; });
    W().Scope().StartIndex = 0;
    W().Scope().Count = 20;
    std::vector<SeriesRow> buf(20);
    ASSERT_TRUE(RunMoveAverage(W(), 1.5f, buf.data()));   // window 4 s on a 1 s grid
    auto x = [](double i) { return i * i; };
    EXPECT_DOUBLE_EQ(buf[5].PV, (0.5 * x(3) + x(4) + x(5) + x(6) + 0.5 * x(7)) / 4);
    EXPECT_DOUBLE_EQ(buf[0].PV, (0.5 * x(0) + x(0) + x(0) + x(1) + 0.5 * x(2)) / 4);
    EXPECT_DOUBLE_EQ(buf[19].MV, (0.5 * 83 + 82 + 81 + 81 + 0.5 * 81) / 4);
    EXPECT_EQ(buf[5].Time, 5.0);
    EXPECT_EQ(buf[5].SP, 5.0);
}

// The fast window sums add in exactly the order of the plain loop, for odd,
// even, tiny and wide windows and a range that touches both ends.
TEST_F(SeriesPrep, MovingAverageMatchesPlainSumsBitForBit) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-50.0, 150.0);
    CSeriesTable& d1 = P().Data1();
    for (long i = 0; i < 3000; ++i) d1.SetRow(i, SeriesRow{i * 0.4, u(rng), u(rng), 1.0});
    d1.SetCount(3000);
    W().Scope().DeltaT = 0.4f;
    const struct {
        float period;
        int32_t start;
        int32_t count;
    } cases[] = {{0.0f, 0, 3000}, {0.3f, 5, 2990}, {1.0f, 0, 3000}, {10.0f, 100, 2777}, {100.0f, 0, 3000}};
    for (const auto& c : cases) {
        W().Scope().StartIndex = c.start;
        W().Scope().Count = c.count;
        std::vector<SeriesRow> buf(static_cast<size_t>(c.count));
        ASSERT_TRUE(RunMoveAverage(W(), c.period, buf.data()));
        const float window = 2.0f * c.period + 1.0f;
        const auto ref = ReferenceAverage(d1, c.start, c.count, static_cast<int32_t>(window / 0.4f));
        for (int32_t j = 0; j < c.count; ++j) {
            ASSERT_EQ(buf[static_cast<size_t>(j)].PV, ref[static_cast<size_t>(j)].PV) << c.period << " row " << j;
            ASSERT_EQ(buf[static_cast<size_t>(j)].MV, ref[static_cast<size_t>(j)].MV) << c.period << " row " << j;
        }
    }
}

// Resampling at 2.5 s over a 1 s grid interpolates between the rows and
// takes SP from the row after the grid time.
TEST_F(SeriesPrep, SecondResamplingInterpolatesAtThePeriod) {
    FillData1(11, 1.0, [](double t) { return 3.0 * t; }, [](double t) { return 100.0 - t; },
              [](double t) { return t; });
    std::vector<SeriesRow> buf(P().Data1().Rows(), P().Data1().Rows() + 11);
    ASSERT_TRUE(ReSample2(2.5f, 11, buf.data(), W()));
    ASSERT_EQ(W().SeriesCount(), 5);   // 0, 2.5, 5, 7.5, 10
    const SeriesRow* s = W().Series();
    EXPECT_DOUBLE_EQ(s[1].Time, 2.5);
    EXPECT_DOUBLE_EQ(s[1].PV, 7.5);
    EXPECT_DOUBLE_EQ(s[1].MV, 97.5);
    EXPECT_EQ(s[1].SP, 3.0);
    EXPECT_DOUBLE_EQ(s[4].PV, 30.0);
    EXPECT_FALSE(ReSample2(0.0f, 11, buf.data(), W()));
    EXPECT_FALSE(ReSample2(1.0f, 0, buf.data(), W()));
}

// A period below the grid period that would need more than 60000 rows fails
// instead of writing past the series.
TEST_F(SeriesPrep, SecondResamplingBeyondCapacityFails) {
    FillData1(40000, 1.0, [](double t) { return t; }, [](double) { return 1.0; }, [](double) { return 1.0; });
    std::vector<SeriesRow> buf(P().Data1().Rows(), P().Data1().Rows() + 40000);
    EXPECT_FALSE(ReSample2(0.5f, 40000, buf.data(), W()));
    EXPECT_EQ(W().ResultCode()[0], "EMSoft");
    EXPECT_EQ(W().Failure(), ModelFailure::kGridTooLarge);
    EXPECT_LE(W().SeriesCount(), kSeriesCapacity);
}

}  // namespace
