#pragma once
// Arithmetic of the trend chart, without any window: the plot area of a
// frame, automatic and fixed axis ranges, tick values and their labels, the
// value-to-pixel mapping and its inverse (the data window of a rubber band),
// clipping of line segments at the plot edges, the thinning of long series
// per pixel column and the layout of the legend.
//
// The trend chart (TrendChart.h) only paints what these functions decide.
// The SVG chart of the tuning job has axes of its own (tuning/SvgChart.h);
// the two rules are deliberately separate.

#include <cstddef>
#include <string>
#include <vector>

namespace varnex::chart {

// A pixel rectangle; right = left + width, bottom = top + height.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

// Room the chart keeps around its plot.
inline constexpr int kPlotLeft = 65;          // 15 px margin + 50 px for the Y labels
inline constexpr int kPlotTop = 10;
inline constexpr int kLegendBand = 30;        // the legend stands above the plot
inline constexpr int kAxisGap = 10;           // axis lines stand this far off the plot
inline constexpr int kMajorTick = 10;
inline constexpr int kMinorTick = 5;
inline constexpr int kXLabelTop = 25;         // X labels: top edge below the plot
inline constexpr int kYLabelGap = 10;         // Y labels: right edge left of the axis line
inline constexpr int kLongLabel = 5;          // labels this long use the smaller font

// The plot area of a frame `width` x `height`: left 65, top 10, width W - 90,
// height H - 20, or H - 60 when the X axis carries labels; a legend moves
// the top down by 30 (the bottom stays). Sizes below zero become zero.
Rect PlotArea(int width, int height, bool xLabels, bool legend);

struct Range {
    double min = 0.0;
    double max = 0.0;
    double Span() const { return max - min; }
    bool operator==(const Range&) const = default;
};

// Smallest and largest of the values added; values that are not finite are
// left out.
class CExtent {
public:
    void Add(double v);
    void Add(const double* values, size_t count);
    bool Empty() const { return m_Empty; }
    double Min() const { return m_Min; }
    double Max() const { return m_Max; }

private:
    bool m_Empty = true;
    double m_Min = 0.0;
    double m_Max = 0.0;
};

// An automatic range: the extent widened by 10 % of its span on both sides
// and rounded outward to one decimal (floor and ceiling at tenths). With
// `symmetric` the extent first becomes -m..m, m = max(|min|, |max|), so
// that zero lies in the middle. No values give 0..0.
Range AutoRange(const CExtent& extent, bool symmetric);

// The MV chart shows the range 0..100 as -10..110, so that a curve lying on
// a limit stays visible; every other range is used unchanged.
Range MvDisplayRange(double min, double max);

// Ticks of an axis [lo, hi].
struct Ticks {
    std::vector<double> major;    // tick values within [lo, hi], ascending
    std::vector<double> minor;    // marks at fifths between neighbouring ticks, within [lo, hi]
    double step = 0.0;            // distance of the ticks
    int labelDecimals = 0;        // decimals of the tick labels
};

// The tick values of [lo, hi] before the range check: the span s = |hi - lo|
// (and lo, hi with it) is scaled by powers of 10 into 10 <= s < 100; the
// step is 10 for s > 50, 5 for 20 < s <= 50, 2 for s <= 20; the ticks run
// from floor(lo / step) * step in steps of `step` while below hi + step and
// are scaled back. A zero span is not scaled. `step` gets the scaled-back
// step. Values that are not finite give no ticks.
std::vector<double> TickValues(double lo, double hi, double* step = nullptr);

// Ticks of an axis whose labels print with `axisDecimals` decimals. A step
// finer than those decimals can show (0.05 on a one-decimal axis) gets the
// decimals it needs, so that neighbouring labels never read the same.
Ticks AxisTicks(const Range& range, int axisDecimals);

// A tick label: the value rounded half away from zero to max(decimals, 1)
// places, printed with `decimals` places; never "-0".
std::string TickLabel(double value, int decimals);

// Labels of five or more characters are drawn in the smaller font.
bool IsLongLabel(const std::string& label);

// A linear map of [range.min, range.max] onto pixels [p0, p1]: p0 + (v -
// min) (p1 - p0) / (max - min). For the X axis p0 = left, p1 = right; for the
// Y axis p0 = bottom, p1 = top. A zero span maps every value to p0.
class CAxisMap {
public:
    CAxisMap() = default;
    CAxisMap(const Range& range, int p0, int p1);

    double ToPixel(double v) const;
    // Rounded to the nearest pixel and clamped to the 32-bit range.
    int ToPixelInt(double v) const;
    // The inverse: the value at pixel p; a zero span gives min.
    double ToValue(double p) const;

    const Range& GetRange() const { return m_Range; }
    int P0() const { return m_P0; }
    int P1() const { return m_P1; }

private:
    Range m_Range;
    int m_P0 = 0;
    int m_P1 = 0;
    double m_Scale = 0.0;   // pixels per unit; 0 for a zero span
};

struct Point {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

// Cuts the segment a-b to the closed rectangle [left, right] x [top,
// bottom]. False when no part of it lies inside (a and b unchanged then).
bool ClipSegment(Point& a, Point& b, const Rect& rect);

// Indexes [first, last] of the points of an x-sorted series that a window
// [xmin, xmax] needs: those inside and one neighbour on each side, so that
// lines entering and leaving the window are drawn. Found by binary search.
// first > last when none is needed.
struct IndexRange {
    long first = 0;
    long last = -1;
    long Count() const { return last >= first ? last - first + 1 : 0; }
    bool operator==(const IndexRange&) const = default;
};
IndexRange VisibleIndexRange(const double* x, long count, double xmin, double xmax);

// True when the x values never decrease (ignoring values that are not finite).
bool IsSortedByX(const double* x, long count);

// Thinning per pixel column: of the points [range.first, range.last] that
// fall into one pixel column of `xmap` (the column of floor(pixel x)), only
// the first, the lowest, the highest and the last are kept, in their
// original order. Drawn as one line, the kept points cover the same pixels
// as the whole run of points: within a column the line spans lowest to
// highest, and it joins the columns from last to first as before. A point
// whose x or y is not finite is kept as a gap (index -1 in the result).
std::vector<long> ThinPerColumn(const double* x, const double* y, const IndexRange& range, const CAxisMap& xmap);

// Thinning pays only when a window holds more points than this many per
// pixel column on average; below it every point is drawn.
inline constexpr long kThinPointsPerColumn = 4;

// The lines of one series as pixel polylines clipped to `plot`: the points
// of the visible index range (the whole series when the x values are not
// sorted), thinned per column when there are many, mapped, joined and cut at
// the plot edges. A gap (a value that is not finite) or a cut starts a new
// polyline. A single point inside the plot gives a one-point polyline.
std::vector<std::vector<Point>> TracePolylines(const double* x, const double* y, long count, const CAxisMap& xmap,
                                               const CAxisMap& ymap, const Rect& plot, bool sortedByX);

// The data window of a rubber band between two frame points: the left and
// right corner give the time (x) minimum and maximum, the lower and upper
// corner the y minimum and maximum.
struct DataWindow {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    bool operator==(const DataWindow&) const = default;
};
DataWindow RubberBandWindow(const Point& corner1, const Point& corner2, const CAxisMap& xmap,
                            const CAxisMap& ymap);

// The white span of the shaded background: the x pixels of `from` and `to`,
// kept within the plot. Empty (width 0) when the span lies outside the plot
// or `from` > `to`.
Rect ShadingSpan(double from, double to, const CAxisMap& xmap, const Rect& plot);

// Legend layout. The legend stands in the 30 px band above the plot: the
// groups from the plot's right edge leftwards, in list order, 10 px apart;
// within a group the items read left to right in list order, each a 20 px
// line sample and its text 5 px after it, 35 px plus the text width apart;
// a 20 px high frame around each visible group, 5 px around its items.
// Hidden groups take no room.
struct LegendItemPlace {
    int lineLeft = 0;      // the line sample runs lineLeft .. lineLeft + 20
    int textLeft = 0;
    int centreY = 0;       // items are centred on this line
};
struct LegendGroupPlace {
    bool visible = false;
    Rect frame;
    std::vector<LegendItemPlace> items;
};
inline constexpr int kLegendLine = 20;
inline constexpr int kLegendTextGap = 5;
inline constexpr int kLegendItemGap = 10;
inline constexpr int kLegendGroupGap = 10;
inline constexpr int kLegendPadding = 5;
inline constexpr int kLegendHeight = 20;
std::vector<LegendGroupPlace> LayoutLegend(const std::vector<std::vector<int>>& textWidths,
                                           const std::vector<bool>& visible, int plotRight, int bandTop);

}  // namespace varnex::chart
