// The chart's axis arithmetic, series thinning and SVG text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tuning/SvgChart.h"

using namespace varnex::tuning;

namespace {

struct StepCase {
    double span;
    int intervals;
    int mantissa;
    int exponent;
};

// Guards against a step that leaves more intervals than asked for, or a coarser step than needed.
TEST(ChooseStep, SmallestNiceStepThatFits) {
    const StepCase cases[] = {
        {100.0, 5, 2, 1},     {100.0, 10, 1, 1},   {1514.0, 8, 2, 2},  {0.9, 5, 2, -1},
        {1.0, 5, 2, -1},      {7.0, 6, 2, 0},      {178.3, 6, 5, 1},   {0.013, 4, 5, -3},
        {1000.0, 1, 1, 3},    {999.0, 1, 1, 3},    {1001.0, 1, 2, 3},  {3.0, 3, 1, 0},
    };
    for (const StepCase& c : cases) {
        const NiceStep s = ChooseStep(c.span, c.intervals);
        EXPECT_EQ(s.mantissa, c.mantissa) << c.span << "/" << c.intervals;
        EXPECT_EQ(s.exponent, c.exponent) << c.span << "/" << c.intervals;
    }
}

// Guards against a division by zero or a NaN step for an empty, negative or infinite span.
TEST(ChooseStep, DegenerateSpanGivesUnitStep) {
    for (double span : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        const NiceStep s = ChooseStep(span, 5);
        EXPECT_EQ(s.mantissa, 1);
        EXPECT_EQ(s.exponent, 0);
    }
    EXPECT_EQ(ChooseStep(10.0, 0).Value(), 1.0);
}

// Guards against ticks that drift by rounding (0.6000000000000001) and labels that show it.
TEST(NiceStepTest, MultiplesAreExactDecimals) {
    const NiceStep s{2, -1};
    EXPECT_EQ(s.Multiple(3), 0.6);
    EXPECT_EQ(s.Multiple(-7), -1.4);
    EXPECT_EQ(s.Decimals(), 1);
    EXPECT_EQ((NiceStep{5, -3}).Multiple(9), 0.045);
    EXPECT_EQ((NiceStep{5, 2}).Multiple(3), 1500.0);
    EXPECT_EQ((NiceStep{5, 2}).Decimals(), 0);
}

// Guards against axis ends that cut the data off or ticks that do not start and end on the ends.
TEST(MakeAxisTest, EndsAreStepMultiplesAroundTheData) {
    const Axis a = MakeAxis(23.4, 201.7, 6);
    EXPECT_EQ(a.step.Value(), 50.0);
    EXPECT_EQ(a.min, 0.0);
    EXPECT_EQ(a.max, 250.0);
    EXPECT_EQ(a.ticks, (std::vector<double>{0, 50, 100, 150, 200, 250}));

    const Axis b = MakeAxis(0.6, 1.4, 4);
    EXPECT_EQ(b.step.Value(), 0.2);
    EXPECT_EQ(b.ticks, (std::vector<double>{0.6, 0.8, 1.0, 1.2, 1.4}));

    const Axis c = MakeAxis(-12.0, -3.0, 5);
    EXPECT_EQ(c.min, -12.0);
    EXPECT_EQ(c.max, -2.0);
    EXPECT_EQ(c.step.Value(), 2.0);
}

// Guards against the widened ends adding an interval beyond the limit.
TEST(MakeAxisTest, WideningNeverExceedsTheIntervalLimit) {
    // 0.5..10.5 needs 11 intervals of 1 once widened; 2 gives 0..12 in 6.
    const Axis a = MakeAxis(0.5, 10.5, 10);
    EXPECT_LE(a.ticks.size(), 11u);
    EXPECT_EQ(a.step.Value(), 2.0);
    EXPECT_EQ(a.min, 0.0);
    EXPECT_EQ(a.max, 12.0);
}

// Guards against an empty, reversed or non-finite range giving no ticks or a NaN axis.
TEST(MakeAxisTest, DegenerateRanges) {
    const Axis flat = MakeAxis(150.0, 150.0, 5);
    EXPECT_EQ(flat.min, 149.0);
    EXPECT_EQ(flat.max, 151.0);
    const Axis reversed = MakeAxis(100.0, 0.0, 5);
    EXPECT_EQ(reversed.min, 0.0);
    EXPECT_EQ(reversed.max, 100.0);
    const Axis bad = MakeAxis(std::nan(""), 3.0, 5);
    EXPECT_EQ(bad.min, 0.0);
    EXPECT_EQ(bad.max, 1.0);
    EXPECT_FALSE(bad.ticks.empty());
}

// Guards against labels with too many or too few decimals, or "-0".
TEST(TickLabelTest, DecimalsFollowTheStep) {
    EXPECT_EQ(TickLabel(0.6, NiceStep{2, -1}), "0.6");
    EXPECT_EQ(TickLabel(1500.0, NiceStep{5, 2}), "1500");
    EXPECT_EQ(TickLabel(0.045, NiceStep{5, -3}), "0.045");
    EXPECT_EQ(TickLabel(-0.0, NiceStep{1, 0}), "0");
    EXPECT_EQ(TickLabel(-1e-17, NiceStep{2, -1}), "0.0");
    EXPECT_EQ(TickLabel(-2.0, NiceStep{1, 0}), "-2");
}

// Guards against an upside-down or shifted mapping, and a division by zero for an empty range.
TEST(ToPixelTest, MapsLinearly) {
    EXPECT_EQ(ToPixel(0.0, 0.0, 100.0, 400.0, 100.0), 400.0);
    EXPECT_EQ(ToPixel(100.0, 0.0, 100.0, 400.0, 100.0), 100.0);
    EXPECT_EQ(ToPixel(25.0, 0.0, 100.0, 400.0, 100.0), 325.0);
    EXPECT_EQ(ToPixel(5.0, 5.0, 5.0, 0.0, 10.0), 5.0);
}

// Guards against thinning that loses a peak or the ends of a series.
TEST(ReduceToColumnsTest, KeepsEndsAndExtremesPerColumn) {
    std::vector<ChartPoint> points;
    for (int i = 0; i < 1000; ++i) points.push_back({static_cast<double>(i), std::sin(i * 0.05) * 10.0});
    points[537].y = 99.0;    // a spike
    points[811].y = -99.0;
    const std::vector<ChartPoint> kept = ReduceToColumns(points, 0.0, 999.0, 10);
    EXPECT_LE(kept.size(), 40u);
    EXPECT_EQ(kept.front().x, 0.0);
    EXPECT_EQ(kept.back().x, 999.0);
    bool spike = false;
    bool dip = false;
    for (size_t i = 0; i < kept.size(); ++i) {
        spike = spike || (kept[i].x == 537.0 && kept[i].y == 99.0);
        dip = dip || (kept[i].x == 811.0 && kept[i].y == -99.0);
        if (i > 0) {
            EXPECT_LT(kept[i - 1].x, kept[i].x) << "order or duplicate at " << i;
        }
    }
    EXPECT_TRUE(spike);
    EXPECT_TRUE(dip);
}

// Guards against thinning a short series (fewer points than columns) into something else.
TEST(ReduceToColumnsTest, ShortSeriesStaysWhole) {
    const std::vector<ChartPoint> points = {{0, 1}, {10, 3}, {20, 2}};
    const std::vector<ChartPoint> kept = ReduceToColumns(points, 0.0, 20.0, 800);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1].y, 3.0);
    EXPECT_TRUE(ReduceToColumns({}, 0.0, 1.0, 10).empty());
}

// Guards against markup characters of a project name breaking the document.
TEST(EscapeXmlTest, EscapesMarkupAndDropsControls) {
    EXPECT_EQ(EscapeXml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(EscapeXml(std::string("x\x01y\tz", 5)), "xy\tz");
    EXPECT_EQ(EscapeXml("\xE2\x84\x83"), "\xE2\x84\x83");   // UTF-8 passes through
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Guards against a series, its legend entry or the time labels missing from the image.
TEST(ChartSvgTest, DrawsEverySeriesWithLegendAndAxes) {
    ChartSpec spec;
    spec.title = "Oven <1>";
    std::vector<ChartPoint> pv;
    std::vector<ChartPoint> mv;
    for (int i = 0; i <= 150; ++i) {
        pv.push_back({i * 10.0, 150.0 + 50.0 * (1.0 - std::exp(-i / 30.0))});
        mv.push_back({i * 10.0, i < 20 ? 100.0 : 60.0});
    }
    spec.series.push_back({"PV current", "#d62728", false, false, pv});
    spec.series.push_back({"MV current", "#2ca02c", false, true, mv});
    spec.series.push_back({"SP current", "#7f0000", true, false, {{0, 200}, {1500, 200}}});
    const std::string svg = ChartSvg(spec);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<polyline"), 3u);
    EXPECT_EQ(Count(svg, "stroke-dasharray"), 2u);   // the SP line and its legend sample
    EXPECT_NE(svg.find("Oven &lt;1&gt;"), std::string::npos);
    for (const char* label : {">PV current<", ">MV current<", ">SP current<", ">1600<", ">time s<", ">MV %<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

// Guards against an empty chart (no series) producing NaN coordinates.
TEST(ChartSvgTest, EmptyChartIsStillADocument) {
    const std::string svg = ChartSvg(ChartSpec{});
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
