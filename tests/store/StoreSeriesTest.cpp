/*
 * Exercises the store's fixed-capacity tables: the log, the three data tables and the simulation
 * runs, each holding 60000 rows. Single writes and reads, count changes and block copies are tried
 * at the last valid position and one past it, and each must report refusal through its return
 * value. The last tests copy a whole run and round-trip the model coefficients.
 */
#include <vector>

#include "tests/store/StoreFixture.h"

namespace {

using StoreSeries = FreshStore;

// Index rules: the log write at 60000 stores nothing; negative is refused.
TEST_F(StoreSeries, LogRecordIndexLimits) {
    CLogSeries& log = P().LogData();
    EXPECT_TRUE(log.SetRecord(59999, "23:59:59.99", 1.0, 2.0, 3.0));
    EXPECT_FALSE(log.SetRecord(60000, "00:00:00.00", 9.0, 9.0, 9.0));
    EXPECT_FALSE(log.SetRecord(-1, "00:00:00.00", 9.0, 9.0, 9.0));
    LogRecord r;
    ASSERT_TRUE(log.GetRecord(59999, r));
    EXPECT_EQ(r.TimeText(), "23:59:59.99");
    EXPECT_EQ(r.PV, 1.0);
    EXPECT_EQ(r.MV, 2.0);
    EXPECT_EQ(r.SP, 3.0);
    EXPECT_FALSE(log.GetRecord(60000, r));
    // A count may equal the capacity, whereas an index must stay below it.
    EXPECT_FALSE(log.SetCount(60001));
    EXPECT_TRUE(log.SetCount(60000));
}

TEST_F(StoreSeries, LogRecordRefusesOverlongTimeText) {
    EXPECT_FALSE(P().LogData().SetRecord(0, "0123456789abcdef", 1, 2, 3));
    LogRecord r;
    // Slot 0 was never written, yet reading it succeeds: reads are bounded by capacity, not by the
    // count.
    ASSERT_TRUE(P().LogData().GetRecord(0, r));
    EXPECT_EQ(r.TimeText(), "");
}

TEST_F(StoreSeries, DataRowIndexLimits) {
    for (CSeriesTable* t : {&P().Data1(), &P().Data2(), &P().Data3()}) {
        EXPECT_TRUE(t->SetRow(59999, {1, 2, 3, 4}));
        EXPECT_FALSE(t->SetRow(60000, {1, 2, 3, 4}));
        EXPECT_FALSE(t->SetRow(-1, {1, 2, 3, 4}));
        SeriesRow row;
        EXPECT_TRUE(t->GetRow(59999, row));
        EXPECT_EQ(row.SP, 4.0);
        EXPECT_FALSE(t->GetRow(60000, row));
    }
}

TEST_F(StoreSeries, BlockCopies) {
    // One row more than a table holds, so the same buffer serves the refused copy and the full
    // one. An oversized copy is refused whole, not cut to fit.
    std::vector<SeriesRow> work(60001);
    for (size_t i = 0; i < work.size(); ++i) work[i] = {double(i), double(i) * 2, 0, 0};
    EXPECT_FALSE(P().Data1().CopyFrom(work.data(), 60001));
    EXPECT_EQ(P().Data1().GetCount(), 0);
    EXPECT_TRUE(P().Data1().CopyFrom(work.data(), 60000));
    EXPECT_EQ(P().Data1().GetCount(), 60000);

    std::vector<SeriesRow> out(10);
    EXPECT_TRUE(P().Data1().CopyTo(100, 10, out.data()));
    EXPECT_EQ(out[0].Time, 100.0);
    // PV is twice the row number, and out[9] is row 109.
    EXPECT_EQ(out[9].PV, 218.0);
    EXPECT_TRUE(P().Data1().CopyTo(59990, 10, out.data()));
    // 59991 + 10 is 60001, one past the end; 59990 + 10 just fits.
    EXPECT_FALSE(P().Data1().CopyTo(59991, 10, out.data()));
    EXPECT_FALSE(P().Data1().CopyTo(-1, 1, out.data()));
}

TEST_F(StoreSeries, RunRowsAndCopy) {
    CSimRun& now = P().NowRun();
    EXPECT_FALSE(now.SetRow(60000, {}));
    EXPECT_TRUE(now.SetRow(2, {1, 2, 3, 4}));
    EXPECT_TRUE(now.SetCount(3));
    ASSERT_TRUE(now.SetStepVal(5.0f));
    // Carries over rows, count and conditions together.
    S().MemRun().CopyFrom(now);
    EXPECT_EQ(S().MemRun().GetCount(), 3);
    EXPECT_EQ(S().MemRun().Rows()[2].MV, 3.0);
    EXPECT_FLOAT_EQ(S().MemRun().GetConditions().StepVal, 5.0f);
}

TEST_F(StoreSeries, ModelCoefficientsRoundTrip) {
    ModelCoefficients m;
    m.A = {1.5, -0.6, 0.1, 0, 0};
    m.B = {0.01, 0.02, 0.03, 0, 0};
    m.C = 0.25;
    P().SetModelCoefficients(m);
    ModelCoefficients back = P().GetModelCoefficients();
    // Compared without tolerance, so the coefficients must be kept as doubles.
    EXPECT_EQ(back.A, m.A);
    EXPECT_EQ(back.B, m.B);
    EXPECT_EQ(back.C, 0.25);
    EXPECT_FALSE(P().SetE(5, "EMSoft"));
    EXPECT_EQ(P().GetE(5), "");
}

}  // namespace
