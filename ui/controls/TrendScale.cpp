/*
 * Does the arithmetic behind the trend chart without touching a painter: ranges from data, ticks
 * and labels, the mapping between values and pixels, and the layout of plot, shading and legend.
 * Ticks are planned on a range scaled by powers of ten, then scaled back. Curves go from a visible
 * index range through optional thinning, mapping and clipping to finished polylines. The functions
 * share no state; what one stage knows reaches the next through arguments. Non-finite samples are
 * left out of extents and break curves into separate runs.
 */
#include "ui/controls/TrendScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "store/NumberFormat.h"
#include "ui/shell/NumberText.h"

namespace varnex::chart {

namespace {

// Scaling by powers of ten, one multiplication or division by 10.0 at a
// time, so that 0.5..0.8 scaled by 100 and back gives the decimal values.
double ScaleBack(double scaled, int exponent) {
    // Undoes the scaling counted by PlanTicks: exponent 2 turns 80 into 0.8, and -1 turns 30 into
    // 300. At most one of the loops runs.
    double v = scaled;
    for (int i = 0; i < exponent; ++i) v /= 10.0;
    for (int i = 0; i < -exponent; ++i) v *= 10.0;
    return v;
}

// Enough scaling steps for any finite double span.
constexpr int kMaxScaleSteps = 400;
// A tick list never holds more than about 100 / 2 + 2 values; the limit only
// stops a loop whose values no longer change (spans at the edge of double
// precision).
constexpr int kMaxTicks = 64;

// Converting a double outside the int range to int is undefined in C++, so pixel positions are
// limited first. NaN needs its own test because clamp would pass it through.
double ClampPixel(double p) {
    if (std::isnan(p)) return 0.0;
    return std::clamp(p, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}

bool Finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

Rect PlotArea(int width, int height, bool xLabels, bool legend) {
    Rect r;
    r.left = kPlotLeft;
    // The legend band moves the top down and shortens the height by the same amount, so the plot's
    // bottom edge stays put. A 400 x 300 frame with X labels and no legend gives a plot of 310 x
    // 240.
    r.top = kPlotTop + (legend ? kLegendBand : 0);
    r.width = std::max(0, width - 90);
    r.height = std::max(0, height - (xLabels ? 60 : 20) - (legend ? kLegendBand : 0));
    return r;
}

void CExtent::Add(double v) {
    // One NaN or infinity would spoil the whole range, so such values leave the extent untouched.
    if (!std::isfinite(v)) return;
    if (m_Empty) {
        m_Min = m_Max = v;
        m_Empty = false;
        return;
    }
    m_Min = std::min(m_Min, v);
    m_Max = std::max(m_Max, v);
}

void CExtent::Add(const double* values, size_t count) {
    for (size_t i = 0; i < count; ++i) Add(values[i]);
}

// Adds a tenth of the span at each end and rounds outwards. Values -3..5 made symmetric become
// -5..5, and the margin of 1 gives -6..6. Equal values get no margin without the symmetric option,
// so the maps must cope with a zero span. An empty extent returns the default Range.
Range AutoRange(const CExtent& extent, bool symmetric) {
    if (extent.Empty()) return {};
    double lo = extent.Min();
    double hi = extent.Max();
    if (symmetric) {
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        lo = -m;
        hi = m;
    }
    const double margin = 0.1 * (hi - lo);
    return {FloorAtDigit(lo - margin, -1), CeilAtDigit(hi + margin, -1)};
}

Range MvDisplayRange(double min, double max) {
    // The comparison is exact: the full 0..100 range is widened so that a curve resting on a limit
    // stays clear of the plot edge, while other limits pass unchanged.
    if (min == 0.0 && max == 100.0) return {-10.0, 110.0};
    return {min, max};
}

namespace {

// The result of scaling a range so that its span lies in 10..100, where one small set of steps
// suits all magnitudes. With valid false no ticks are made.
struct TickPlan {
    bool valid = false;
    int exponent = 0;       // the range was multiplied by 10^exponent
    double step = 2.0;      // scaled step: 10, 5 or 2
    double first = 0.0;     // floor(lo / step), scaled
    double scaledHi = 0.0;
};

// Range 0.5..0.8 has a span of 0.3, which two multiplications bring to about 30: the exponent is
// 2, the scaled ends are 50 and 80, the step is 5 and first is 10. Ticks then run 50, 55 up to 80,
// or 0.50 to 0.80 after scaling back.
TickPlan PlanTicks(double lo, double hi) {
    TickPlan plan;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return plan;
    double s = std::fabs(hi - lo);
    if (!std::isfinite(s)) return plan;
    double l = lo;
    double h = hi;
    // A zero span can never be scaled up to 10, so it skips the loops and takes step 2.
    if (s > 0.0) {
        while (s < 10.0 && plan.exponent < kMaxScaleSteps) {
            s *= 10.0;
            l *= 10.0;
            h *= 10.0;
            ++plan.exponent;
        }
        // Large spans go the other way: 0..600 becomes 0..60 with exponent -1, and its step of 10
        // stands for 100.
        while (s >= 100.0 && plan.exponent > -kMaxScaleSteps) {
            s /= 10.0;
            l /= 10.0;
            h /= 10.0;
            --plan.exponent;
        }
    }
    // These limits keep the span between four and ten steps long: a span of 50 has ten steps of 5,
    // while one of 51 has about five of 10.
    plan.step = s > 50.0 ? 10.0 : (s > 20.0 ? 5.0 : 2.0);
    plan.first = std::floor(l / plan.step);
    plan.scaledHi = h;
    plan.valid = std::isfinite(plan.first) && std::isfinite(h);
    return plan;
}

// The scaled tick values: (first + j) * step while below hi + step.
std::vector<double> ScaledTicks(const TickPlan& plan) {
    std::vector<double> ticks;
    if (!plan.valid) return ticks;
    for (int j = 0; j < kMaxTicks; ++j) {
        // Each tick is computed from its index instead of adding the step repeatedly, so rounding
        // errors do not build up.
        const double t = (plan.first + j) * plan.step;
        // Written as a negated comparison so that a NaN ends the loop too.
        if (!(t < plan.scaledHi + plan.step)) break;
        ticks.push_back(t);
    }
    return ticks;
}

}  // namespace

// Unlike AxisTicks, this keeps the ticks that enclose the range: 3..17 gives 2, 4 and so on up to
// 18. The step pointer may be null, and an unusable range yields no ticks and step 0.
std::vector<double> TickValues(double lo, double hi, double* step) {
    const TickPlan plan = PlanTicks(lo, hi);
    std::vector<double> ticks = ScaledTicks(plan);
    for (double& t : ticks) t = ScaleBack(t, plan.exponent);
    if (step) *step = plan.valid ? ScaleBack(plan.step, plan.exponent) : 0.0;
    return ticks;
}

Ticks AxisTicks(const Range& range, int axisDecimals) {
    Ticks ticks;
    const TickPlan plan = PlanTicks(range.min, range.max);
    if (!plan.valid) return ticks;
    ticks.step = ScaleBack(plan.step, plan.exponent);
    // Decimals the step needs: a scaled step of 10 at 10^e is 10^(1-e), of 5
    // or 2 it is 5 or 2 times 10^-e.
    const int stepDecimals = std::max(0, plan.step == 10.0 ? plan.exponent - 1 : plan.exponent);
    // The axis setting is a minimum. Range 0..0.6 scales to 60 with exponent 2 and step 10, which
    // needs one decimal even when the axis asks for none.
    ticks.labelDecimals = std::max(axisDecimals, stepDecimals);

    const double lo = std::min(range.min, range.max);
    const double hi = std::max(range.min, range.max);
    // Tolerance for the range check: scaling back may be off in the last bit.
    const double eps = 1e-9 * (hi - lo) + 1e-12 * std::max(std::fabs(lo), std::fabs(hi));
    auto inside = [&](double v) { return v >= lo - eps && v <= hi + eps; };

    const std::vector<double> scaled = ScaledTicks(plan);
    for (size_t i = 0; i < scaled.size(); ++i) {
        // The range check uses the scaled-back value. A first tick below the range is dropped
        // here, yet minor ticks after it may still count: for 3..17 the tick 2 is out, but 3.2 is
        // in.
        const double t = ScaleBack(scaled[i], plan.exponent);
        if (inside(t)) ticks.major.push_back(t);
        // The last scaled tick already reaches the upper end, so minor ticks beyond it would fall
        // outside.
        if (i + 1 == scaled.size()) break;
        for (int k = 1; k <= 4; ++k) {
            const double m = ScaleBack(scaled[i] + k * plan.step / 5.0, plan.exponent);
            if (inside(m)) ticks.minor.push_back(m);
        }
    }
    return ticks;
}

std::string TickLabel(double value, int decimals) {
    double r = RoundAtDigit(value, -std::max(decimals, 1));
    // Negative zero compares equal to 0.0, so this assignment replaces it with positive zero and
    // the sign disappears from the text.
    if (r == 0.0) r = 0.0;   // no "-0"
    return FormatFixed(r, decimals);
}

bool IsLongLabel(const std::string& label) { return label.size() >= static_cast<size_t>(kLongLabel); }

// Maps range.min to p0 and range.max to p1. Pixels may run backwards: 0..10 on 200..0 gives a
// scale of -20, so 4 lands on 120. A zero or non-finite span sets no scale.
CAxisMap::CAxisMap(const Range& range, int p0, int p1) : m_Range(range), m_P0(p0), m_P1(p1) {
    const double span = range.max - range.min;
    if (span != 0.0 && std::isfinite(span)) m_Scale = (p1 - p0) / span;
}

double CAxisMap::ToPixel(double v) const {
    // Without a scale all values fall on the first pixel, which avoids a division by a zero span.
    if (m_Scale == 0.0) return m_P0;
    return m_P0 + (v - m_Range.min) * m_Scale;
}

int CAxisMap::ToPixelInt(double v) const {
    return static_cast<int>(ClampPixel(std::floor(ToPixel(v) + 0.5)));
}

// The inverse of ToPixel. Pixels outside p0..p1 are extrapolated, not limited, and a degenerate
// range or pixel span returns the range minimum.
double CAxisMap::ToValue(double p) const {
    const double span = m_Range.max - m_Range.min;
    if (span == 0.0 || m_P1 == m_P0) return m_Range.min;
    return m_Range.min + (p - m_P0) * span / (m_P1 - m_P0);
}

// Treats the segment as a + t * (b - a) and narrows t0..t1 edge by edge. From (0,0) to (10,0)
// against x 4..8, t0 becomes 0.4 and t1 0.8, giving (4,0) and (8,0). On false both points keep
// their values.
bool ClipSegment(Point& a, Point& b, const Rect& rect) {
    const double left = rect.left;
    const double right = rect.Right();
    const double top = rect.top;
    const double bottom = rect.Bottom();
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double t0 = 0.0;
    double t1 = 1.0;
    // Liang-Barsky: p * t <= q for each of the four edges.
    auto edge = [&](double p, double q) {
        // The segment runs parallel to this edge, so it lies either wholly within it or wholly
        // outside.
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        // A negative p means the segment enters across this edge and can raise t0; a positive one
        // means it leaves and can lower t1. Once they cross, nothing is visible.
        if (p < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x - left) || !edge(dx, right - a.x) || !edge(-dy, a.y - top) || !edge(dy, bottom - a.y))
        return false;
    Point na = a;
    Point nb = b;
    // An end already inside keeps its exact coordinates. TracePolylines relies on this when it
    // compares a segment's start with the end of the previous one.
    if (t0 > 0.0) na = {a.x + t0 * dx, a.y + t0 * dy};
    if (t1 < 1.0) nb = {a.x + t1 * dx, a.y + t1 * dy};
    // The cut points lie on the edges; rounding must not put them outside.
    auto keepInside = [&](Point& p) {
        p.x = std::clamp(p.x, left, right);
        p.y = std::clamp(p.y, top, bottom);
    };
    keepInside(na);
    keepInside(nb);
    a = na;
    b = nb;
    return true;
}

// Needs finite x values that never decrease, as IsSortedByX checks. One neighbour is added on each
// side so that segments crossing the plot edge are still drawn: with x 0, 10, 20, 30, 40 and
// limits 12..28, just index 2 lies inside and the result is 1..3.
IndexRange VisibleIndexRange(const double* x, long count, double xmin, double xmax) {
    if (count <= 0) return {};
    if (xmin > xmax) std::swap(xmin, xmax);
    const double* end = x + count;
    const long lower = std::lower_bound(x, end, xmin) - x;          // first x >= xmin
    const long upper = (std::upper_bound(x, end, xmax) - x) - 1;    // last x <= xmax
    IndexRange r;
    r.first = std::max(0L, lower - 1);
    r.last = std::min(count - 1, upper + 1);
    return r;
}

bool IsSortedByX(const double* x, long count) {
    for (long i = 0; i < count; ++i) {
        if (!std::isfinite(x[i])) return false;
        if (i > 0 && x[i] < x[i - 1]) return false;
    }
    return true;
}

// Reduces each pixel column to its first, lowest, highest and last point, which keeps its vertical
// reach and its links to the neighbouring columns. The result holds indexes in rising order, with
// -1 marking a gap.
std::vector<long> ThinPerColumn(const double* x, const double* y, const IndexRange& range, const CAxisMap& xmap) {
    std::vector<long> kept;
    bool open = false;
    double column = 0.0;
    long first = 0, low = 0, high = 0, last = 0;
    auto flush = [&]() {
        if (!open) return;
        long picks[4] = {first, low, high, last};
        // Sorting restores the data order, and repeated indexes are then skipped. A column of
        // points 10..19 with its low at 14 and high at 12 gives 10, 12, 14, 19; a steadily rising
        // one gives just two.
        std::sort(picks, picks + 4);
        for (long p : picks)
            if (kept.empty() || kept.back() != p) kept.push_back(p);
        open = false;
    };
    for (long i = range.first; i <= range.last; ++i) {
        if (!Finite(x[i], y[i])) {
            flush();
            // A row of non-finite points leaves a single marker, and none is written before the
            // first kept point.
            if (!kept.empty() && kept.back() != -1) kept.push_back(-1);
            continue;
        }
        const double c = std::floor(ClampPixel(xmap.ToPixel(x[i])));
        // Compares with the current column alone, so unsorted data returning to an earlier column
        // starts a new group and keeps its path.
        if (!open || c != column) {
            flush();
            open = true;
            column = c;
            first = low = high = last = i;
            continue;
        }
        if (y[i] < y[low]) low = i;
        if (y[i] > y[high]) high = i;
        last = i;
    }
    flush();
    return kept;
}

// Walks the points in order, clips the segment between each pair and joins segments that continue
// one another. A line that leaves the plot and returns yields two polylines, so none is drawn
// along the edge between them.
std::vector<std::vector<Point>> TracePolylines(const double* x, const double* y, long count, const CAxisMap& xmap,
                                               const CAxisMap& ymap, const Rect& plot, bool sortedByX) {
    std::vector<std::vector<Point>> lines;
    if (count <= 0 || plot.width <= 0 || plot.height <= 0) return lines;
    const Range& xr = xmap.GetRange();
    // Unsorted data cannot be searched, so all its points are visited and clipping alone removes
    // what lies outside.
    const IndexRange range = sortedByX ? VisibleIndexRange(x, count, xr.min, xr.max) : IndexRange{0, count - 1};
    if (range.Count() == 0) return lines;

    std::vector<Point> current;
    bool havePrev = false;
    Point prev;
    long runLength = 0;   // points since the last gap
    // Closes the run at a gap and at the end of the data. A run of one point has no segment and is
    // kept as a lone point if it lies in the plot. The final clear() also makes the vector usable
    // again after the move.
    auto endRun = [&]() {
        if (current.size() >= 2) lines.push_back(std::move(current));
        else if (runLength == 1 && prev.x >= plot.left && prev.x <= plot.Right() && prev.y >= plot.top &&
                 prev.y <= plot.Bottom())
            lines.push_back({prev});
        current.clear();
        havePrev = false;
        runLength = 0;
    };
    auto visit = [&](long i) {
        if (i < 0 || !Finite(x[i], y[i])) {
            endRun();
            return;
        }
        // Values far outside the range may map to infinity; limiting them keeps the clipping
        // arithmetic finite.
        const Point p{ClampPixel(xmap.ToPixel(x[i])), ClampPixel(ymap.ToPixel(y[i]))};
        ++runLength;
        if (havePrev) {
            Point a = prev;
            Point b = p;
            if (ClipSegment(a, b, plot)) {
                // A start that differs from the last stored point means the line was cut at an
                // edge and has come back in, so a new polyline begins.
                if (current.empty() || !(current.back() == a)) {
                    if (current.size() >= 2) lines.push_back(std::move(current));
                    current.clear();
                    current.push_back(a);
                }
                current.push_back(b);
            } else if (current.size() >= 2) {
                lines.push_back(std::move(current));
                current.clear();
            } else {
                current.clear();
            }
        }
        // Keeps the unclipped point, so that the next segment starts from its real position and
        // retains its slope.
        prev = p;
        havePrev = true;
    };

    // Integer division gives the average load: 100000 points on 400 columns make 250. Below the
    // limit, thinning is skipped and all points in the index range are visited.
    const long perColumn = range.Count() / std::max(1, plot.width);
    if (perColumn > kThinPointsPerColumn) {
        for (long i : ThinPerColumn(x, y, range, xmap)) visit(i);
    } else {
        for (long i = range.first; i <= range.last; ++i) visit(i);
    }
    endRun();
    return lines;
}

DataWindow RubberBandWindow(const Point& corner1, const Point& corner2, const CAxisMap& xmap,
                            const CAxisMap& ymap) {
    DataWindow w;
    // Taking the smaller and larger coordinate makes the result independent of the order of the
    // corners. For Y the larger row belongs to the smaller value.
    w.xMin = xmap.ToValue(std::min(corner1.x, corner2.x));
    w.xMax = xmap.ToValue(std::max(corner1.x, corner2.x));
    w.yMin = ymap.ToValue(std::max(corner1.y, corner2.y));   // the lower corner
    w.yMax = ymap.ToValue(std::min(corner1.y, corner2.y));
    return w;
}

Rect ShadingSpan(double from, double to, const CAxisMap& xmap, const Rect& plot) {
    Rect span{plot.left, plot.top, 0, plot.height};
    // The negated test also rejects NaN limits. The span returned then has width 0, which tells
    // the caller to paint no white area.
    if (!(from <= to)) return span;
    // Both ends are cut to the plot, so a span reaching beyond it fills up to the edge, and one
    // wholly outside ends with r <= l.
    const int l = std::max(xmap.ToPixelInt(from), plot.left);
    const int r = std::min(xmap.ToPixelInt(to), plot.Right());
    if (r <= l) return span;
    span.left = l;
    span.width = r - l;
    return span;
}

// Places groups from the right edge leftwards, with the items inside a group running left to
// right. The result has one entry per input group, so indexes still match when some are not shown.
std::vector<LegendGroupPlace> LayoutLegend(const std::vector<std::vector<int>>& textWidths,
                                           const std::vector<bool>& visible, int plotRight, int bandTop) {
    std::vector<LegendGroupPlace> places(textWidths.size());
    int right = plotRight;
    for (size_t g = 0; g < textWidths.size(); ++g) {
        // A group without an entry in the visibility list counts as shown.
        const bool shown = g < visible.size() ? visible[g] : true;
        const std::vector<int>& widths = textWidths[g];
        // A skipped group takes no room, so the next one moves into its place.
        if (!shown || widths.empty()) continue;
        int content = 0;
        for (int w : widths) content += kLegendLine + kLegendTextGap + std::max(0, w);
        // Gaps stand between items, one fewer than there are items; the empty case was skipped
        // above, so the subtraction cannot wrap round.
        content += kLegendItemGap * static_cast<int>(widths.size() - 1);
        LegendGroupPlace& place = places[g];
        place.visible = true;
        place.frame = {right - content - 2 * kLegendPadding, bandTop, content + 2 * kLegendPadding, kLegendHeight};
        int x = place.frame.left + kLegendPadding;
        for (int w : widths) {
            place.items.push_back({x, x + kLegendLine + kLegendTextGap, bandTop + kLegendHeight / 2});
            // Must advance by the same parts that were summed into content, or the items would not
            // fill the frame evenly.
            x += kLegendLine + kLegendTextGap + std::max(0, w) + kLegendItemGap;
        }
        right = place.frame.left - kLegendGroupGap;
    }
    return places;
}

}  // namespace varnex::chart
