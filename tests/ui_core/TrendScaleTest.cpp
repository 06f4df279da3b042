// The trend chart's arithmetic: plot area, ranges, ticks and labels, the
// value-to-pixel mapping, clipping, thinning, the rubber band's data window,
// the shading span and the legend layout.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ui/controls/TrendScale.h"

namespace {

using namespace varnex::chart;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Room for the labels below the plot and for the legend above it.
TEST(PlotArea, KeepsRoomForLabelsAndLegend) {
    struct Case { int w, h; bool xLabels, legend; Rect expected; };
    const Case cases[] = {
        {400, 300, false, false, {65, 10, 310, 280}},
        {400, 300, true, false, {65, 10, 310, 240}},
        {400, 300, true, true, {65, 40, 310, 210}},
        {400, 300, false, true, {65, 40, 310, 250}},
        {60, 50, true, true, {65, 40, 0, 0}},   // a frame too small for a plot
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlotArea(c.w, c.h, c.xLabels, c.legend), c.expected) << c.w << "x" << c.h;
}

// Automatic ranges: 10 % margin, rounded outward to tenths; symmetric about
// zero on request; no values and a single value do not divide by zero.
TEST(AutoRange, MarginRoundedOutwardToTenths) {
    struct Case { std::vector<double> values; bool symmetric; Range expected; };
    const Case cases[] = {
        {{20.0, 25.0, 30.0}, false, {19.0, 31.0}},
        {{0.0, 100.0}, false, {-10.0, 110.0}},
        {{0.5, 0.8}, false, {0.4, 0.9}},
        {{-0.3, 0.2}, true, {-0.4, 0.4}},
        {{1.0, 3.0}, true, {-3.6, 3.6}},
        {{40.0, 40.0}, false, {40.0, 40.0}},
        {{kNaN, 12.34}, false, {12.3, 12.4}},
        {{}, false, {0.0, 0.0}},
        {{kNaN, std::numeric_limits<double>::infinity()}, false, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        CExtent extent;
        extent.Add(c.values.data(), c.values.size());
        const Range r = AutoRange(extent, c.symmetric);
        EXPECT_NEAR(r.min, c.expected.min, 1e-12) << c.values.size() << " values";
        EXPECT_NEAR(r.max, c.expected.max, 1e-12) << c.values.size() << " values";
    }
}

// Only the MV range 0..100 is widened to -10..110.
TEST(MvDisplayRange, WidensOnlyTheFullRange) {
    EXPECT_EQ(MvDisplayRange(0.0, 100.0), (Range{-10.0, 110.0}));
    EXPECT_EQ(MvDisplayRange(0.0, 50.0), (Range{0.0, 50.0}));
    EXPECT_EQ(MvDisplayRange(10.0, 100.0), (Range{10.0, 100.0}));
    EXPECT_EQ(MvDisplayRange(-10.0, 110.0), (Range{-10.0, 110.0}));
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << what << " [" << i << "]";
}

// The tick rule: span scaled into 10..100, steps 10, 5, 2, scaled back;
// only ticks within the range are kept; minor marks at fifths.
TEST(AxisTicks, ScaledStepsWithinTheRange) {
    struct Case {
        const char* name;
        Range range;
        int axisDecimals;
        std::vector<double> major;
        double step;
        int labelDecimals;
    };
    const Case cases[] = {
        {"0.5..0.8", {0.5, 0.8}, 1, {0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8}, 0.05, 2},
        {"0..100", {0.0, 100.0}, 1, {0, 20, 40, 60, 80, 100}, 20.0, 1},
        {"MV -10..110", {-10.0, 110.0}, 1, {0, 20, 40, 60, 80, 100}, 20.0, 1},
        {"span below 10: 3..7", {3.0, 7.0}, 0, {3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7}, 0.5, 1},
        {"span below 10: 0..5", {0.0, 5.0}, 1, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5}, 0.5, 1},
        {"zero span 40", {40.0, 40.0}, 1, {40}, 2.0, 1},
        {"zero span 5", {5.0, 5.0}, 1, {}, 2.0, 1},
        {"time 0..60000", {0.0, 60000.0}, 0, {0, 10000, 20000, 30000, 40000, 50000, 60000}, 10000.0, 0},
        {"step 10: 0..600", {0.0, 600.0}, 0, {0, 100, 200, 300, 400, 500, 600}, 100.0, 0},
        {"negative -300..-100", {-300.0, -100.0}, 1,
         {-300, -280, -260, -240, -220, -200, -180, -160, -140, -120, -100}, 20.0, 1},
        {"not finite", {kNaN, 1.0}, 1, {}, 0.0, 0},
    };
    for (const Case& c : cases) {
        const Ticks t = AxisTicks(c.range, c.axisDecimals);
        ExpectValues(t.major, c.major, c.name);
        EXPECT_NEAR(t.step, c.step, 1e-12) << c.name;
        EXPECT_EQ(t.labelDecimals, c.labelDecimals) << c.name;
    }
}

// The generated list before the range check runs while below hi + step.
TEST(TickValues, RunFromFloorWhileBelowHiPlusStep) {
    double step = 0;
    ExpectValues(TickValues(-10.0, 110.0, &step), {-20, 0, 20, 40, 60, 80, 100, 120}, "-10..110");
    EXPECT_DOUBLE_EQ(step, 20.0);
    ExpectValues(TickValues(5.0, 5.0, &step), {4, 6}, "zero span 5");
    ExpectValues(TickValues(0.52, 0.79, &step), {0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8}, "0.52..0.79");
    EXPECT_NEAR(step, 0.05, 1e-15);
    EXPECT_TRUE(TickValues(kNaN, kNaN).empty());
}

// Minor marks divide each interval in fifths and stay inside the range.
TEST(AxisTicks, MinorMarksAtFifthsInsideTheRange) {
    const Ticks t = AxisTicks({-10.0, 110.0}, 1);
    std::vector<double> expected = {-8, -4};
    for (int major = 0; major < 100; major += 20)
        for (int k = 1; k <= 4; ++k) expected.push_back(major + 4.0 * k);
    expected.push_back(104);
    expected.push_back(108);
    ExpectValues(t.minor, expected, "MV -10..110 minors");
    EXPECT_TRUE(AxisTicks({40.0, 40.0}, 1).minor.empty());
}

// Labels: rounded half away from zero, never "-0", five characters or more
// in the small font.
TEST(TickLabel, RoundedPrintedAndSized) {
    struct Case { double value; int decimals; const char* label; bool isLong; };
    const Case cases[] = {
        {20.0, 1, "20.0", false},     {0.55, 2, "0.55", false},   {1000.0, 1, "1000.0", true},
        {12000.0, 0, "12000", true},  {999.9, 1, "999.9", true},  {99.9, 1, "99.9", false},
        {-99.9, 1, "-99.9", true},    {-1e-17, 1, "0.0", false},  {-0.04, 1, "0.0", false},
        {2.25, 1, "2.3", false},      {600.0, 0, "600", false},   {0.30000000000000004, 1, "0.3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TickLabel(c.value, c.decimals), c.label) << c.value;
        EXPECT_EQ(IsLongLabel(c.label), c.isLong) << c.label;
    }
}

// The mapping, its inverse and its guards: zero span, 32-bit clamping.
TEST(AxisMap, MapsInvertsAndClamps) {
    const CAxisMap x({0.0, 100.0}, 65, 365);
    EXPECT_DOUBLE_EQ(x.ToPixel(50.0), 215.0);
    EXPECT_DOUBLE_EQ(x.ToPixel(-10.0), 35.0);
    EXPECT_EQ(x.ToPixelInt(33.3), 165);
    EXPECT_DOUBLE_EQ(x.ToValue(215.0), 50.0);

    const CAxisMap y({0.0, 10.0}, 250, 10);   // bottom to top
    EXPECT_DOUBLE_EQ(y.ToPixel(0.0), 250.0);
    EXPECT_DOUBLE_EQ(y.ToPixel(10.0), 10.0);
    EXPECT_DOUBLE_EQ(y.ToPixel(2.5), 190.0);
    EXPECT_DOUBLE_EQ(y.ToValue(190.0), 2.5);

    const CAxisMap flat({5.0, 5.0}, 250, 10);
    EXPECT_DOUBLE_EQ(flat.ToPixel(1e6), 250.0);
    EXPECT_DOUBLE_EQ(flat.ToPixel(-3.0), 250.0);
    EXPECT_DOUBLE_EQ(flat.ToValue(123.0), 5.0);

    const CAxisMap unit({0.0, 1.0}, 0, 100);
    EXPECT_EQ(unit.ToPixelInt(1e30), INT_MAX);
    EXPECT_EQ(unit.ToPixelInt(-1e30), INT_MIN);
}

// Segments are cut exactly at the plot edges; segments outside vanish.
TEST(ClipSegment, CutsAtTheEdges) {
    const Rect r{10, 10, 100, 100};   // 10..110 both ways
    struct Case { Point a, b; bool visible; Point ca, cb; };
    const Case cases[] = {
        {{20, 20}, {80, 90}, true, {20, 20}, {80, 90}},
        {{0, 50}, {50, 50}, true, {10, 50}, {50, 50}},
        {{50, 50}, {200, 50}, true, {50, 50}, {110, 50}},
        {{0, 0}, {120, 120}, true, {10, 10}, {110, 110}},
        {{50, -100}, {50, 300}, true, {50, 10}, {50, 110}},
        {{0, 60}, {60, 0}, true, {10, 50}, {50, 10}},
        {{10, 20}, {10, 80}, true, {10, 20}, {10, 80}},   // on the edge
        {{0, 0}, {100, 5}, false, {}, {}},
        {{0, 0}, {0, 0}, false, {}, {}},
        {{50, 50}, {50, 50}, true, {50, 50}, {50, 50}},
        {{-1e9, 60}, {1e9, 60}, true, {10, 60}, {110, 60}},
    };
    for (const Case& c : cases) {
        Point a = c.a, b = c.b;
        ASSERT_EQ(ClipSegment(a, b, r), c.visible) << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
        if (!c.visible) continue;
        EXPECT_NEAR(a.x, c.ca.x, 1e-9);
        EXPECT_NEAR(a.y, c.ca.y, 1e-9);
        EXPECT_NEAR(b.x, c.cb.x, 1e-9);
        EXPECT_NEAR(b.y, c.cb.y, 1e-9);
    }
}

// The visible index range keeps one neighbour on each side of the window.
TEST(VisibleIndexRange, BinarySearchWithNeighbours) {
    const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case { double lo, hi; IndexRange expected; };
    const Case cases[] = {
        {2.5, 6.5, {2, 7}},   {3.0, 3.0, {2, 4}},  {3.2, 3.8, {3, 4}}, {-5, -1, {0, 0}},
        {20, 30, {9, 9}},     {-1, 100, {0, 9}},   {6.5, 2.5, {2, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibleIndexRange(x.data(), 10, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi;
    EXPECT_EQ(VisibleIndexRange(x.data(), 0, 0, 1).Count(), 0);
}

TEST(IsSortedByX, NonDecreasingAndFinite) {
    const std::vector<double> sorted = {0, 1, 1, 2};
    const std::vector<double> back = {0, 2, 1};
    const std::vector<double> gap = {0, kNaN, 2};
    EXPECT_TRUE(IsSortedByX(sorted.data(), 4));
    EXPECT_FALSE(IsSortedByX(back.data(), 3));
    EXPECT_FALSE(IsSortedByX(gap.data(), 3));
}

// Per column the first, lowest, highest and last point survive in their
// order; a value that is not finite stays a gap.
TEST(ThinPerColumn, KeepsFirstLowHighLastInOrder) {
    // Columns of one pixel per unit of x; points 0.2 apart, five per column.
    std::vector<double> x, y;
    const double ys[] = {5, 1, 9, 3, 4,  2, 2, 2, 2, 2,  7, 8, 6, 8, 0};
    for (int i = 0; i < 15; ++i) {
        x.push_back(i * 0.2);
        y.push_back(ys[i]);
    }
    const CAxisMap xmap({0.0, 10.0}, 0, 10);
    const std::vector<long> kept = ThinPerColumn(x.data(), y.data(), {0, 14}, xmap);
    // Column 0: first 0, low 1, high 2, last 4. Column 1: all equal -> 5 and 9.
    // Column 2: first 10, low 14 (also last), high 11 (first of the equal highs).
    EXPECT_EQ(kept, (std::vector<long>{0, 1, 2, 4, 5, 9, 10, 11, 14}));

    y[7] = kNaN;
    const std::vector<long> gapped = ThinPerColumn(x.data(), y.data(), {0, 14}, xmap);
    EXPECT_EQ(gapped, (std::vector<long>{0, 1, 2, 4, 5, 6, -1, 8, 9, 10, 11, 14}));
}

// Whatever the data, each column's kept points have the column's first and
// last point and its lowest and highest value: the line covers the same span.
TEST(ThinPerColumn, ColumnSpansUnchangedOnNoisyData) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3.0);
    const long n = 20000;
    std::vector<double> x(n), y(n);
    for (long i = 0; i < n; ++i) {
        x[i] = i * 0.5;
        y[i] = 50.0 + 20.0 * std::sin(i / 900.0) + noise(random);
    }
    const CAxisMap xmap({0.0, x.back()}, 65, 365);
    const std::vector<long> kept = ThinPerColumn(x.data(), y.data(), {0, n - 1}, xmap);
    auto column = [&](long i) { return static_cast<long>(std::floor(xmap.ToPixel(x[i]))); };
    struct Span { long first = -1, last = -1; double lo = 1e300, hi = -1e300; };
    std::vector<Span> all(400), thin(400);
    auto note = [&](std::vector<Span>& spans, long i) {
        Span& s = spans[static_cast<size_t>(column(i))];
        if (s.first < 0) s.first = i;
        s.last = i;
        s.lo = std::min(s.lo, y[i]);
        s.hi = std::max(s.hi, y[i]);
    };
    for (long i = 0; i < n; ++i) note(all, i);
    for (size_t k = 0; k < kept.size(); ++k) {
        ASSERT_GE(kept[k], 0);
        if (k > 0) {
            ASSERT_LT(kept[k - 1], kept[k]);   // original order
        }
        note(thin, kept[k]);
    }
    for (size_t c = 0; c < all.size(); ++c) {
        EXPECT_EQ(thin[c].first, all[c].first) << "column " << c;
        EXPECT_EQ(thin[c].last, all[c].last) << "column " << c;
        EXPECT_EQ(thin[c].lo, all[c].lo) << "column " << c;
        EXPECT_EQ(thin[c].hi, all[c].hi) << "column " << c;
    }
    EXPECT_LE(kept.size(), 4u * 301u);
}

std::vector<std::vector<Point>> Trace(const std::vector<double>& x, const std::vector<double>& y,
                                      bool sorted = true) {
    const Rect plot{0, 0, 100, 100};
    const CAxisMap xmap({0.0, 10.0}, 0, 100);
    const CAxisMap ymap({0.0, 10.0}, 100, 0);
    return TracePolylines(x.data(), y.data(), static_cast<long>(x.size()), xmap, ymap, plot, sorted);
}

// Lines leaving the plot are cut at its edge and resume where they re-enter;
// gaps split lines; a lone point is still shown.
TEST(TracePolylines, ClipsSplitsAndKeepsLonePoints) {
    using Lines = std::vector<std::vector<Point>>;
    EXPECT_EQ(Trace({1, 2, 3}, {1, 2, 3}), (Lines{{{10, 90}, {20, 80}, {30, 70}}}));
    // Out above the top (y = 20 is off the 0..10 range) and back in.
    EXPECT_EQ(Trace({1, 2, 3}, {5, 15, 5}), (Lines{{{10, 50}, {15, 0}}, {{25, 0}, {30, 50}}}));
    // A gap.
    EXPECT_EQ(Trace({1, 2, 3, 4}, {1, 1, kNaN, 1}), (Lines{{{10, 90}, {20, 90}}, {{40, 90}}}));
    EXPECT_EQ(Trace({1, 2, 3, 4, 5}, {1, 1, kNaN, 1, 1}), (Lines{{{10, 90}, {20, 90}}, {{40, 90}, {50, 90}}}));
    // Points outside the window on the left and right: cut at the edges.
    EXPECT_EQ(Trace({-10, 20}, {5, 5}), (Lines{{{0, 50}, {100, 50}}}));
    // A single point inside; a single point outside gives nothing.
    EXPECT_EQ(Trace({5}, {5}), (Lines{{{50, 50}}}));
    EXPECT_TRUE(Trace({5}, {50}).empty());
    // Unsorted x: every point is used, in its order.
    EXPECT_EQ(Trace({5, 1, 3}, {1, 1, 1}, false), (Lines{{{50, 90}, {10, 90}, {30, 90}}}));
}

// Dense series are thinned to at most four points per column; sparse ones
// keep every point.
TEST(TracePolylines, ThinsOnlyDenseSeries) {
    const long n = 60000;
    std::vector<double> x(n), y(n);
    for (long i = 0; i < n; ++i) {
        x[i] = i * 10.0 / (n - 1);
        y[i] = 5.0 + 4.0 * std::sin(i * 0.37);
    }
    const auto dense = Trace(x, y);
    ASSERT_EQ(dense.size(), 1u);
    EXPECT_LE(dense[0].size(), 4u * 101u);
    EXPECT_GT(dense[0].size(), 2u * 100u);

    std::vector<double> sx(300), sy(300);
    for (long i = 0; i < 300; ++i) {
        sx[i] = i * 10.0 / 299;
        sy[i] = 5.0 + 4.0 * std::sin(i * 0.37);
    }
    const auto sparse = Trace(sx, sy);
    ASSERT_EQ(sparse.size(), 1u);
    EXPECT_EQ(sparse[0].size(), 300u);
}

// The band's corners, in any order, give the data window by the inverse map.
TEST(RubberBandWindow, CornersToDataWindow) {
    const CAxisMap x({0.0, 100.0}, 65, 365);
    const CAxisMap y({0.0, 10.0}, 250, 10);
    const DataWindow expected{0.0, 50.0, 0.0, 2.5};
    EXPECT_EQ(RubberBandWindow({215, 190}, {65, 250}, x, y), expected);
    EXPECT_EQ(RubberBandWindow({65, 250}, {215, 190}, x, y), expected);
    EXPECT_EQ(RubberBandWindow({65, 190}, {215, 250}, x, y), expected);
    const CAxisMap flat({7.0, 7.0}, 65, 365);
    EXPECT_EQ(RubberBandWindow({100, 100}, {200, 200}, flat, y).xMax, 7.0);
}

// The white span of the shaded background stays within the plot.
TEST(ShadingSpan, WhiteSpanWithinThePlot) {
    const Rect plot{65, 10, 300, 240};
    const CAxisMap x({0.0, 100.0}, 65, 365);
    struct Case { double from, to; int left, width; };
    const Case cases[] = {
        {20, 80, 125, 180}, {-50, 50, 65, 150}, {50, 500, 215, 150},
        {120, 200, 65, 0},  {80, 20, 65, 0},    {-10, 110, 65, 300},
    };
    for (const Case& c : cases) {
        const Rect span = ShadingSpan(c.from, c.to, x, plot);
        EXPECT_EQ(span.width, c.width) << c.from << ".." << c.to;
        if (c.width > 0) {
            EXPECT_EQ(span.left, c.left) << c.from << ".." << c.to;
        }
        EXPECT_EQ(span.top, 10);
        EXPECT_EQ(span.height, 240);
    }
}

// Groups stand from the right edge leftwards; items read left to right;
// hidden groups take no room.
TEST(LayoutLegend, GroupsFromTheRightItemsLeftToRight) {
    const auto places = LayoutLegend({{10, 20}, {30}, {5}}, {true, false, true}, 400, 10);
    ASSERT_EQ(places.size(), 3u);
    // Group 0: items 25 + 10 and 25 + 20 wide, 10 apart, 5 padding: frame 100.
    ASSERT_TRUE(places[0].visible);
    EXPECT_EQ(places[0].frame, (Rect{300, 10, 100, 20}));
    ASSERT_EQ(places[0].items.size(), 2u);
    EXPECT_EQ(places[0].items[0].lineLeft, 305);
    EXPECT_EQ(places[0].items[0].textLeft, 330);
    EXPECT_EQ(places[0].items[1].lineLeft, 350);   // 35 + text width after the first
    EXPECT_EQ(places[0].items[1].textLeft, 375);
    EXPECT_EQ(places[0].items[0].centreY, 20);
    EXPECT_FALSE(places[1].visible);
    // Group 2 right of it is group 0's left edge minus 10.
    ASSERT_TRUE(places[2].visible);
    EXPECT_EQ(places[2].frame, (Rect{250, 10, 40, 20}));
}

}  // namespace
