// The logging charts' arithmetic with exact values: the time scale at tick
// intervals of 1 s and 60 s, value scales and grids, scale and time-bar
// ticks with their labels, the scroll bar, scrolling, and the visible part
// of a long display series.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ui/controls/LoggingChartMath.h"

using namespace varnex::logchart;

namespace {

constexpr std::int64_t kStart = 1388534400;   // any calendar second

LoggingView View(std::int64_t elapsedNow, int interval, bool scrolled = false, float left = 0.0f) {
    LoggingView v;
    v.startTime = kStart;
    v.nowTime = kStart + elapsedNow;
    v.timeInterval = interval;
    v.scrolled = scrolled;
    v.leftEdge = left;
    return v;
}

struct RightEdgeCase {
    std::int64_t elapsed;
    int interval;
    float right;
};

// Guards against a right edge that is not ten ticks ahead of the newest
// sample, or that rounds a part tick up.
TEST(LoggingChartTimeScale, RightEdgeRunsTenTicksAhead) {
    const RightEdgeCase cases[] = {
        {0, 1, 50.0f},     {1000, 1, 5050.0f}, {0, 60, 50.0f},  {59, 60, 50.0f},
        {60, 60, 55.0f},   {20000, 60, 1715.0f}, {0, 0, 0.0f},   {7200, 7200, 55.0f},
    };
    for (const RightEdgeCase& c : cases)
        EXPECT_EQ(RightEdge(kStart + c.elapsed, kStart, c.interval), c.right) << c.elapsed << " s / " << c.interval;
}

struct FirstTickCase {
    const char* name;
    LoggingView view;
    int width;
    std::int64_t t0;   // from the start
    int phase;
};

// Guards against a window that does not start at the start time early in a
// run, a tick phase or 10-tick boundary off by one, and a scrolled window
// that ignores the left edge.
TEST(LoggingChartTimeScale, FirstTickOfTheWindow) {
    const FirstTickCase cases[] = {
        {"early in the run", View(100, 1), 900, 0, 0},
        {"past the span, on a boundary", View(1000, 1), 900, 830, 0},
        {"past the span, three ticks in", View(1003, 1), 900, 830, 3},
        {"60 s ticks", View(20000, 60), 900, 9600, 3},
        {"scrolled back", View(5000, 1, true, 1234.0f), 900, 240, 6},
        {"scrolled, run shorter than the span", View(100, 1, true, 400.0f), 900, 0, 0},
        {"narrow window", View(30, 1), 40, 30, 2},
    };
    for (const FirstTickCase& c : cases) {
        const FirstTick first = ComputeFirstTick(c.view, c.width);
        EXPECT_EQ(first.t0 - kStart, c.t0) << c.name;
        EXPECT_EQ(first.tickPhase, c.phase) << c.name;
        EXPECT_EQ(first.elapsed0, c.t0) << c.name;
    }
}

// Guards against samples drawn off their ticks (the plots would not line up
// with the time bar) at 1 s and at 60 s per tick.
TEST(LoggingChartTimeScale, SampleXFollowsTheTicks) {
    const FirstTick oneSecond = ComputeFirstTick(View(1003, 1), 900);
    EXPECT_EQ(SampleX(kStart + 833, oneSecond, 1), 0);
    EXPECT_EQ(SampleX(kStart + 840, oneSecond, 1), 35);
    EXPECT_EQ(SampleX(kStart + 1003, oneSecond, 1), 850);
    const FirstTick minute = ComputeFirstTick(View(20000, 60), 900);
    EXPECT_EQ(SampleX(kStart + 9780, minute, 60), 0);
    EXPECT_EQ(SampleX(kStart + 9800, minute, 60), 1);
    EXPECT_EQ(SampleX(kStart + 10200, minute, 60), 35);
    EXPECT_EQ(SampleX(kStart + 20000, minute, 60), 851);
}

struct ValueCase {
    double value, min, max;
    int height, divisions, y;
};

// Guards against values outside the axis drawn outside the plot, a rounded
// instead of ceiled pixel, and a division by zero on an empty range.
TEST(LoggingChartValueScale, ValueToY) {
    const ValueCase cases[] = {
        {0.0, 0.0, 1300.0, 300, 20, 300},      {1300.0, 0.0, 1300.0, 300, 20, 0},
        {650.0, 0.0, 1300.0, 300, 20, 150},    {13.1, 0.0, 1300.0, 300, 20, 296},
        {1300.5, 0.0, 1300.0, 300, 20, 0},     {-0.5, 0.0, 1300.0, 300, 20, 300},
        {100.0, 100.0, 100.0, 300, 20, 300},   {50.0, 0.0, 100.0, 300, 0, 300},
        {50.0, -10.0, 110.0, 120, 12, 60},     {0.0, -10.0, 110.0, 120, 12, 110},
        {100.0, -10.0, 110.0, 120, 12, 10},    {-10.0, -10.0, 110.0, 120, 12, 120},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(ValueToY(c.value, c.min, c.max, c.height, c.divisions), c.y)
            << c.value << " on " << c.min << ".." << c.max;
}

// Guards against grid lines that miss the scale ticks or the 5-tick marks.
TEST(LoggingChartGrid, RowsAndColumns) {
    EXPECT_EQ(PvGridRows(301), (std::vector<int>{0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210,
                                                 225, 240, 255, 270, 285, 301}));
    EXPECT_EQ(MvGridRows(125), (std::vector<int>{10, 62, 114}));
    EXPECT_EQ(GridColumns(100, 0), (std::vector<int>{25, 50, 75}));
    EXPECT_EQ(GridColumns(100, 5), (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(GridColumns(100, 7), (std::vector<int>{-10, 15, 40, 65, 90}));
}

// Guards against scale ticks off the plot's divisions, labels in the wrong
// order or range, and the wrong long/short pattern.
TEST(LoggingChartScale, PvScaleTicks) {
    const std::vector<ScaleTick> ticks = PvScaleTicks(12, 300, 60, 0.0, 1300.0);
    ASSERT_EQ(ticks.size(), 101u);
    struct Expect {
        int k, y, length;
        const char* label;
    };
    const Expect expected[] = {
        {0, 12, 3, "1300.00"}, {1, 14, 1, nullptr}, {5, 26, 3, "1235.00"},
        {50, 161, 3, "650.00"}, {99, 307, 1, nullptr}, {100, 310, 3, "0.00"},
    };
    for (const Expect& e : expected) {
        const ScaleTick& t = ticks[static_cast<size_t>(e.k)];
        EXPECT_EQ(t.y, e.y) << e.k;
        EXPECT_EQ(t.length, e.length) << e.k;
        EXPECT_EQ(t.labelled, e.label != nullptr) << e.k;
        if (e.label) {
            EXPECT_EQ(t.label, e.label) << e.k;
        }
    }
    int labels = 0;
    for (const ScaleTick& t : ticks) labels += t.labelled ? 1 : 0;
    EXPECT_EQ(labels, 21);
    const std::vector<ScaleTick> wide = PvScaleTicks(0, 300, 60, -999.0, 9999.0);
    EXPECT_EQ(wide[100].label, "-999.00");
    EXPECT_EQ(wide[95].label, "-449.10");
    EXPECT_EQ(wide[0].label, "9999.00");
}

// Guards against MV labels at the wrong heights or with decimals.
TEST(LoggingChartScale, MvScaleTicksAndAxis) {
    const std::vector<ScaleTick> ticks = MvScaleTicks(0, 120, 60);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].y, 9);
    EXPECT_EQ(ticks[0].label, "100");
    EXPECT_EQ(ticks[1].y, 59);
    EXPECT_EQ(ticks[1].label, "50");
    EXPECT_EQ(ticks[2].y, 109);
    EXPECT_EQ(ticks[2].label, "0");
    EXPECT_EQ(ticks[2].length, 3);
    EXPECT_EQ(ScaleAxisX(60), 59);
    EXPECT_EQ(ScaleLabelRight(60), 53);
    EXPECT_EQ(ScaleAxisX(80), 78);
    EXPECT_EQ(ScaleLabelRight(80), 70);
}

// Guards against a label that overflows its box, or that loses a character
// although it fits.
TEST(LoggingChartScale, LabelShortening) {
    const auto sevenPerChar = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    struct Case {
        const char* text;
        int box;
        const char* shown;
    };
    const Case cases[] = {
        {"1300.00", 50, "1300.00"}, {"1300.00", 49, "1300.0"}, {"1300.00", 40, "1300."},
        {"-999.00", 14, "-"},       {"1300.00", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenLabel(c.text, c.box, sevenPerChar), c.shown) << c.box;
}

// Guards against labels away from every tenth tick, tick lengths off the
// 0.8/0.5/0.25 pattern, and labels that do not count from the start.
TEST(LoggingChartTimeBar, TicksAndLabels) {
    const std::vector<TimeBarTick> ticks = TimeBarTicks(View(0, 1), 52, 40, 26, true);
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks[0].x, 0);
    EXPECT_EQ(ticks[0].bottom, 8);
    EXPECT_EQ(ticks[0].label, "00:00:00");
    EXPECT_EQ(ticks[1].bottom, 2);
    EXPECT_FALSE(ticks[1].labelled);
    EXPECT_EQ(ticks[5].bottom, 5);
    EXPECT_EQ(ticks[10].x, 50);
    EXPECT_EQ(ticks[10].label, "00:00:10");

    const std::vector<TimeBarTick> minutes = TimeBarTicks(View(20000, 60), 900, 40, 26, true);
    EXPECT_FALSE(minutes[0].labelled);   // tick phase 3
    EXPECT_EQ(minutes[7].x, 35);
    EXPECT_EQ(minutes[7].label, "02:50:00");
    EXPECT_EQ(minutes[17].label, "03:00:00");

    const std::vector<TimeBarTick> bare = TimeBarTicks(View(0, 1), 52, 40, 26, false);
    EXPECT_FALSE(bare[0].labelled);
    EXPECT_EQ(bare[0].bottom, 8);
}

// Guards against labels that do not wrap after 24 hours.
TEST(LoggingChartTimeBar, ElapsedLabelWraps) {
    EXPECT_EQ(ElapsedLabel(0), "00:00:00");
    EXPECT_EQ(ElapsedLabel(3661), "01:01:01");
    EXPECT_EQ(ElapsedLabel(86399), "23:59:59");
    EXPECT_EQ(ElapsedLabel(90000), "01:00:00");
}

struct BarCase {
    float left, right;
    int width;
    ScrollBarState expected;
};

// Guards against a thumb outside its track, a division by a zero right
// edge, and a page larger than the bar.
TEST(LoggingChartScroll, ScrollBarState) {
    const BarCase cases[] = {
        {0.0f, 0.0f, 800, {800, 800, 0}},       {-5.0f, 0.0f, 800, {800, 0, 0}},
        {0.0f, 1600.0f, 800, {800, 400, 0}},    {400.0f, 1600.0f, 800, {800, 400, 200}},
        {800.0f, 1600.0f, 800, {800, 400, 400}}, {-400.0f, 400.0f, 800, {800, 800, 0}},
        {1200.0f, 2000.0f, 800, {800, 320, 480}},
    };
    for (const BarCase& c : cases) {
        const ScrollBarState s = ScrollBarFor(c.left, c.right, c.width);
        EXPECT_EQ(s.max, c.expected.max) << c.left << "/" << c.right;
        EXPECT_EQ(s.page, c.expected.page) << c.left << "/" << c.right;
        EXPECT_EQ(s.pos, c.expected.pos) << c.left << "/" << c.right;
    }
}

struct ScrollCase {
    const char* name;
    ScrollCode code;
    int thumb;
    float left, right;
    bool changed;
    float newLeft;
    bool scrolled;
};

// Guards against scrolling past either end, a scrolled flag that stays set
// at the live end, and a line-left step at the very start.
TEST(LoggingChartScroll, PageScrolling) {
    const ScrollCase cases[] = {
        {"line left at the live end", ScrollCode::kLineLeft, 0, 1200, 2000, true, 1195, true},
        {"line right at the live end", ScrollCode::kLineRight, 0, 1200, 2000, true, 1200, false},
        {"line right back to the end", ScrollCode::kLineRight, 0, 1195, 2000, true, 1200, false},
        {"page left", ScrollCode::kPageLeft, 0, 1200, 2000, true, 800, true},
        {"page left near the start", ScrollCode::kPageLeft, 0, 300, 2000, true, 0, true},
        {"page right to the end", ScrollCode::kPageRight, 0, 800, 2000, true, 1200, false},
        {"thumb", ScrollCode::kThumbTrack, 200, 1200, 2000, true, 500, true},
        {"line left at the start", ScrollCode::kLineLeft, 0, 0.5f, 2000, false, 0.5f, false},
        {"other code", ScrollCode::kOther, 0, 600, 2000, false, 600, false},
        {"run shorter than the window", ScrollCode::kLineRight, 0, 0, 500, true, 0, false},
    };
    for (const ScrollCase& c : cases) {
        const ScrollResult r = Scroll(c.code, c.thumb, c.left, c.right, 800);
        EXPECT_EQ(r.changed, c.changed) << c.name;
        if (!r.changed) continue;
        EXPECT_EQ(r.leftEdge, c.newLeft) << c.name;
        EXPECT_EQ(r.scrolled, c.scrolled) << c.name;
    }
    EXPECT_EQ(Scroll(ScrollCode::kThumbTrack, 10, 0, 2000, 0).leftEdge, 0.0f);
}

// Guards against a plot that converts more than its window of a long
// series, or that misses the sample entering from the left edge.
TEST(LoggingChartVisible, OnlyTheWindowOfALongSeries) {
    std::vector<std::int64_t> times(60000);
    std::iota(times.begin(), times.end(), kStart);
    struct Case {
        const char* name;
        LoggingView view;
        size_t first, last;
    };
    const Case cases[] = {
        {"live end, 1 s ticks", View(59999, 1), 59819, 59999},
        {"scrolled back", View(59999, 1, true, 5000.0f), 999, 1180},
        {"live end, 60 s ticks", View(59999, 60), 49199, 59999},
        {"start of the run", View(100, 1), 0, 100 + 80},
    };
    for (const Case& c : cases) {
        const FirstTick first = ComputeFirstTick(c.view, 900);
        const IndexRange r = VisibleRange(times.data(), times.size(), first, c.view.timeInterval, 900);
        EXPECT_EQ(r.first, c.first) << c.name;
        EXPECT_EQ(r.last, c.last) << c.name;
    }
    const FirstTick late = ComputeFirstTick(View(70000, 1), 900);
    EXPECT_TRUE(VisibleRange(times.data(), times.size(), late, 1, 900).Empty());
    EXPECT_TRUE(VisibleRange(times.data(), 0, late, 1, 900).Empty());
}

// Guards against a column reduction that drops a peak or reorders the
// connection to the next column.
TEST(LoggingChartVisible, ColumnsKeepFirstExtremesAndLast) {
    const int xs[] = {0, 0, 0, 1, 1, 2};
    const int ys[] = {5, 3, 9, 4, 4, 7};
    std::vector<ColumnPoints> columns;
    ReduceToColumns(xs, ys, 6, columns);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].first, 5);
    EXPECT_EQ(columns[0].min, 3);
    EXPECT_EQ(columns[0].max, 9);
    EXPECT_EQ(columns[0].last, 9);
    EXPECT_EQ(columns[1].x, 1);
    EXPECT_EQ(columns[1].last, 4);
    EXPECT_EQ(columns[2].first, 7);
}

}  // namespace
