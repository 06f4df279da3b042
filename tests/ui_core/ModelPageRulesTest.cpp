// The model page's rules without a window: control places, unit labels and
// the storing of the graph dialog's axis values.

#include <gtest/gtest.h>

#include "store/Store.h"
#include "ui/pages/ModelPageRules.h"

namespace {

using namespace varnex::modelpage;

// Every control where the page layout puts it, for a 1000 x 700 page:
// h1 = int(5/9 * 690) = 383, h2 = int(2/9 * 690) = 153.
TEST(ModelPageLayout, ChartsLeftControlsInARightColumn) {
    const std::vector<Place> expected = {
        {kChartTop, 5, 5, 655, 383},
        {kChartMiddle, 5, 392, 655, 153},
        {kChartBottom, 5, 549, 655, 153},
        {kButtonSimulation, 732, 5, 200, 22},
        {kButtonGraph, 670, 31, 100, 22},
        {kButtonCondition, 782, 31, 100, 22},
        {kButtonCreate, 894, 31, 100, 22},
        {kStaticMessages, 670, 57, 325, 100},
        {kStaticStart, 783, 177, 60, 22},
        {kStaticEnd, 846, 177, 60, 22},
        {kStaticRange, 670, 203, 110, 22},
        {kEditStart, 783, 203, 60, 22},
        {kEditEnd, 846, 203, 60, 22},
        {kButtonReset, 909, 203, 50, 22},
        {kStaticErrAverage, 670, 412, 110, 22},
        {kEditErrAverage, 783, 412, 60, 22},
        {kStaticErrLimit, 846, 412, 80, 22},
        {kEditErrLimit, 929, 412, 60, 22},
    };
    EXPECT_EQ(PageLayout(1000, 700), expected);
}

// The fractions of the chart heights are cut, not rounded.
TEST(ModelPageLayout, ChartHeightsTruncated) {
    const std::vector<Place> places = PageLayout(800, 19);   // H - 10 = 9: h1 = 5, h2 = 2
    EXPECT_EQ(places[0].height, 5);
    EXPECT_EQ(places[1].y, 14);
    EXPECT_EQ(places[1].height, 2);
    EXPECT_EQ(places[2].y, 20);
}

// Guards against degC texts on a degF project and the other way round.
TEST(ModelPageLabels, FollowTheTemperatureUnit) {
    EXPECT_EQ(MeanErrorLabelId(0), 20009);
    EXPECT_EQ(MeanErrorLabelId(1), 20010);
    EXPECT_EQ(OffsetLabelId(0), 22002);
    EXPECT_EQ(OffsetLabelId(1), 22003);
    EXPECT_EQ(ErrLimitLabelId(0), 22005);
    EXPECT_EQ(ErrLimitLabelId(1), 22006);
}

class GraphRanges : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteProjectData();
        DeleteSettingData();
    }
    void TearDown() override { SetUp(); }
    CSettingData& S() { return *GetSettingData(); }
};

// A new range beyond the old one on either side is stored whole: the
// setters, which check each end against the other, must see them in an
// order they accept.
TEST_F(GraphRanges, StoredWhateverTheOldRange) {
    struct Case {
        const char* name;
        float oldPv[2], oldTime[2];
        double pv[2], time[2];
    };
    const Case cases[] = {
        {"fresh store (0..0)", {0, 0}, {0, 0}, {0, 300}, {0, 600}},
        {"above the old range", {0, 300}, {0, 600}, {400, 500}, {700, 1000}},
        {"below the old range", {400, 500}, {700, 1000}, {-999, 300}, {0, 600}},
        {"inside the old range", {0, 1000}, {0, 6000}, {100, 200}, {100, 200}},
        {"widest", {100, 200}, {100, 200}, {-999, 9999}, {0, 60000}},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(S().SetPV_Range_Max(c.oldPv[1]) || c.oldPv[1] == 0) << c.name;
        ASSERT_TRUE(S().SetPV_Range_Min(c.oldPv[0]) || c.oldPv[0] == 0) << c.name;
        ASSERT_TRUE(S().SetTime_Range_Max(c.oldTime[1]) || c.oldTime[1] == 0) << c.name;
        ASSERT_TRUE(S().SetTime_Range_Min(c.oldTime[0]) || c.oldTime[0] == 0) << c.name;
        EXPECT_TRUE(StoreGraphRanges(c.pv[0], c.pv[1], c.time[0], c.time[1])) << c.name;
        EXPECT_EQ(S().GetPV_Range_Min(), c.pv[0]) << c.name;
        EXPECT_EQ(S().GetPV_Range_Max(), c.pv[1]) << c.name;
        EXPECT_EQ(S().GetTime_Range_Min(), c.time[0]) << c.name;
        EXPECT_EQ(S().GetTime_Range_Max(), c.time[1]) << c.name;
    }
}

// A value the store refuses is reported; the rest is stored.
TEST_F(GraphRanges, RefusedValueReported) {
    EXPECT_FALSE(StoreGraphRanges(-1000, 300, 0, 600));
    EXPECT_EQ(S().GetPV_Range_Max(), 300.0f);
    EXPECT_EQ(S().GetTime_Range_Max(), 600.0f);
    EXPECT_FALSE(StoreGraphRanges(0, 300, 500, 500));   // minimum not below the maximum
}

}  // namespace
