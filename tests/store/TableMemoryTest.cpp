#include <gtest/gtest.h>

#include <cstring>

#include "store/Series.h"
#include "store/TableMemory.h"
#include "tests/store/StoreFixture.h"

namespace {

class ZeroedBlockSizes : public ::testing::TestWithParam<size_t> {};

// Guards against a table whose unwritten bytes are not zero, or whose Zero
// leaves written bytes behind (at either end of a block of any size).
TEST_P(ZeroedBlockSizes, ReadsZeroUntilWrittenAndAfterZero) {
    const size_t size = GetParam();
    CZeroedBlock block(size);
    ASSERT_EQ(block.Size(), size);
    unsigned char* bytes = static_cast<unsigned char*>(block.Data());
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0u) << i;
    bytes[0] = 0xA5;
    bytes[size / 2] = 0x5A;
    bytes[size - 1] = 0xFF;
    EXPECT_EQ(bytes[size - 1], 0xFF);
    block.Zero();
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], 0u) << i;
    bytes[size - 1] = 7;   // still writable after Zero
    EXPECT_EQ(bytes[size - 1], 7u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZeroedBlockSizes,
                         ::testing::Values(size_t{1}, size_t{8}, size_t{4095}, size_t{4096}, size_t{4097},
                                           sizeof(SeriesRow) * kSeriesCapacity,
                                           sizeof(LogRecord) * kSeriesCapacity));

// Guards against rows that alias the table's slack: the last row ends
// exactly at the guard page, so every row of the capacity is usable.
TEST(ZeroedArray, EveryRowOfTheCapacityHoldsItsValue) {
    CZeroedArray<SeriesRow> rows(kSeriesCapacity);
    for (size_t i = 0; i < rows.size(); i += 997) rows[i] = {double(i), 1.0, 2.0, 3.0};
    rows[rows.size() - 1] = {-1.0, -2.0, -3.0, -4.0};
    for (size_t i = 0; i < rows.size() - 1; i += 997) EXPECT_EQ(rows[i].Time, double(i));
    EXPECT_EQ(rows[rows.size() - 1].SP, -4.0);
}

// Guards against a write past a table's last row landing silently in
// another table: it stops the program.
TEST(ZeroedArrayDeathTest, WriteBeyondTheCapacityStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CZeroedArray<SeriesRow> rows(kSeriesCapacity);
    SeriesRow* volatile p = rows.get();
    EXPECT_DEATH(p[kSeriesCapacity].PV = 1.0, "");
}

using StoreTables = FreshStore;

// Guards against a cleared store table keeping old rows (Clear hands the
// pages back instead of writing zeros).
TEST_F(StoreTables, ClearEmptiesEveryTable) {
    for (long i : {0L, 30000L, 59999L}) {
        ASSERT_TRUE(P().Data1().SetRow(i, {1, 2, 3, 4}));
        ASSERT_TRUE(P().NowRun().SetRow(i, {1, 2, 3, 4}));
        ASSERT_TRUE(P().LogData().SetRecord(i, "10:00:00.00", 1, 2, 3));
    }
    P().Data1().Clear();
    P().NowRun().ClearSeries();
    P().LogData().Clear();
    for (long i : {0L, 30000L, 59999L}) {
        SeriesRow row{9, 9, 9, 9};
        ASSERT_TRUE(P().Data1().GetRow(i, row));
        EXPECT_EQ(row.PV, 0.0);
        ASSERT_TRUE(P().NowRun().GetRow(i, row));
        EXPECT_EQ(row.MV, 0.0);
        LogRecord rec;
        ASSERT_TRUE(P().LogData().GetRecord(i, rec));
        EXPECT_EQ(rec.TimeText(), "");
        EXPECT_EQ(rec.SP, 0.0);
    }
}

}  // namespace
