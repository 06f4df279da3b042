/*
 * Holds the data and options of an XY chart and paints them in one pass. Setters only store state;
 * ranges, plot area and axis maps are worked out afresh from it on each request, so nothing has to
 * be refreshed after a change. A draw computes the maps and ticks once and hands them to the
 * painting steps, which therefore agree on where a value lies. The same maps turn a rubber band
 * back into data values. Series and legend groups are addressed by index, and setters ignore an
 * index out of range.
 */
#include "ui/controls/TrendChart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace varnex::ui {

namespace {

constexpr int kFontPoints = 8;
constexpr int kSmallFontPoints = 6;
const QColor kGridColour(0, 150, 0);
const QColor kShadeColour(200, 200, 200);

QPen BlackPen() { return QPen(QColor(0, 0, 0), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

QRect ToQRect(const chart::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

QPen TrendPen(const QColor& colour, int width, Qt::PenStyle style) {
    // Geometric pens with flat ends and round joins, as one curve of a trend.
    return QPen(colour, width, style, Qt::FlatCap, Qt::BevelJoin);
}

// The X decimals are held within 0..6, so -1 becomes 0 and 9 becomes 6.
CTrendChart::CTrendChart(int width, int height, int seriesCount, bool xLabels, int xDecimals)
    : m_Width(width), m_Height(height), m_XLabels(xLabels), m_XDecimals(std::clamp(xDecimals, 0, 6)) {
    SetSeriesCount(seriesCount);
}

void CTrendChart::Resize(int width, int height) {
    m_Width = width;
    m_Height = height;
}

void CTrendChart::SetSeriesCount(int count) {
    // A negative count is taken as zero. Visibility and the sorted flag go back to their defaults
    // along with the points.
    m_Series.assign(static_cast<size_t>(std::max(0, count)), Series{});
    for (Series& s : m_Series) s.pen = TrendPen(QColor(0, 0, 0));
}

void CTrendChart::AddPoint(int series, double x, double y) {
    if (series < 0 || series >= SeriesCount()) return;
    Series& s = m_Series[static_cast<size_t>(series)];
    // Tracks the order as points arrive, so drawing need not scan the list. With x values 1, 3, 2
    // the flag falls at 2; equal neighbours keep it. A non-finite x clears it too, because the
    // binary search in VisibleIndexRange needs ordered values. Once cleared, it stays so until the
    // data or the series are replaced.
    if (s.sorted && (!std::isfinite(x) || (!s.x.empty() && x < s.x.back()))) s.sorted = false;
    s.x.push_back(x);
    s.y.push_back(y);
}

void CTrendChart::SetSeriesData(int series, std::vector<double> x, std::vector<double> y) {
    if (series < 0 || series >= SeriesCount()) return;
    Series& s = m_Series[static_cast<size_t>(series)];
    // Both lists must stay equally long: DrawSeries passes the length of x as the point count for
    // both arrays.
    const size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    s.x = std::move(x);
    s.y = std::move(y);
    // The order is checked again for the new list, and an empty list counts as sorted. Clearing a
    // series therefore also undoes a flag lost through AddPoint.
    s.sorted = chart::IsSortedByX(s.x.data(), static_cast<long>(n));
}

// The pen and the visibility of the series are kept.
void CTrendChart::ClearSeriesData(int series) { SetSeriesData(series, {}, {}); }

void CTrendChart::SetSeriesPen(int series, const QPen& pen) {
    if (series < 0 || series >= SeriesCount()) return;
    m_Series[static_cast<size_t>(series)].pen = pen;
}

void CTrendChart::SetSeriesVisible(int series, bool visible) {
    if (series < 0 || series >= SeriesCount()) return;
    m_Series[static_cast<size_t>(series)].visible = visible;
}

long CTrendChart::PointCount(int series) const {
    if (series < 0 || series >= SeriesCount()) return 0;
    return static_cast<long>(m_Series[static_cast<size_t>(series)].x.size());
}

void CTrendChart::SetFixedXRange(double min, double max) { m_FixedX = chart::Range{min, max}; }
void CTrendChart::SetAutoXRange() { m_FixedX.reset(); }
void CTrendChart::SetFixedYRange(double min, double max) { m_FixedY = chart::Range{min, max}; }
void CTrendChart::SetAutoYRange() { m_FixedY.reset(); }
void CTrendChart::SetSymmetricY(bool symmetric) { m_SymmetricY = symmetric; }

// Walks through all points of the visible series on each call, so callers that need a range
// repeatedly should keep the result, as DrawChart does through its maps. Non-finite values are
// skipped by the extent. The symmetric option affects the Y axis alone.
chart::Range CTrendChart::AutoRangeOf(bool yAxis) const {
    chart::CExtent extent;
    for (const Series& s : m_Series) {
        if (!s.visible) continue;
        const std::vector<double>& v = yAxis ? s.y : s.x;
        extent.Add(v.data(), v.size());
    }
    return chart::AutoRange(extent, yAxis && m_SymmetricY);
}

chart::Range CTrendChart::XRange() const { return m_FixedX ? *m_FixedX : AutoRangeOf(false); }
chart::Range CTrendChart::YRange() const { return m_FixedY ? *m_FixedY : AutoRangeOf(true); }

// HasLegend() counts hidden groups as well, so switching a group on or off does not change the
// plot area or move the curves.
chart::Rect CTrendChart::Plot() const { return chart::PlotArea(m_Width, m_Height, m_XLabels, HasLegend()); }

chart::CAxisMap CTrendChart::XMap() const {
    const chart::Rect plot = Plot();
    return chart::CAxisMap(XRange(), plot.left, plot.Right());
}

chart::CAxisMap CTrendChart::YMap() const {
    const chart::Rect plot = Plot();
    // Pixel rows grow downwards, so the range minimum is tied to the bottom edge and the maximum
    // to the top.
    return chart::CAxisMap(YRange(), plot.Bottom(), plot.top);
}

void CTrendChart::SetShading(double from, double to) { m_Shading = chart::Range{from, to}; }
void CTrendChart::ClearShading() { m_Shading.reset(); }

// The index is the group's position in the list. Groups are only appended, so it stays valid until
// ClearLegend().
int CTrendChart::AddLegendGroup(std::vector<TrendLegendItem> items, bool visible) {
    m_Legend.push_back({std::move(items), visible});
    return static_cast<int>(m_Legend.size()) - 1;
}

void CTrendChart::SetLegendGroupVisible(int group, bool visible) {
    if (group < 0 || group >= static_cast<int>(m_Legend.size())) return;
    m_Legend[static_cast<size_t>(group)].visible = visible;
}

void CTrendChart::ClearLegend() { m_Legend.clear(); }

void CTrendChart::SetRubberBand(const QPoint& corner1, const QPoint& corner2) { m_Band = {corner1, corner2}; }
void CTrendChart::ClearRubberBand() { m_Band.reset(); }

// The corners may come in any order. They are not limited to the plot, so a corner beyond its edge
// gives a value beyond the drawn range.
chart::DataWindow CTrendChart::WindowOf(const QPoint& corner1, const QPoint& corner2) const {
    return chart::RubberBandWindow({double(corner1.x()), double(corner1.y())},
                                   {double(corner2.x()), double(corner2.y())}, XMap(), YMap());
}

chart::DataWindow CTrendChart::RubberBandWindow() const {
    // Without a band the result is a default DataWindow; HasRubberBand() tells the two cases
    // apart.
    if (!m_Band) return {};
    return WindowOf(m_Band->first, m_Band->second);
}

void CTrendChart::SetFont(const QFont& base) { m_FontFamily = base.family(); }

// Starts from the painter's current font, so attributes other than family and size carry over from
// it.
QFont CTrendChart::ChartFont(const QPainter& painter, int points) const {
    QFont font = painter.font();
    if (!m_FontFamily.isEmpty()) font.setFamily(m_FontFamily);
    font.setPointSize(points);
    return font;
}

void CTrendChart::Draw(QPainter& painter) const { DrawChart(painter, true); }

void CTrendChart::DrawWithoutRubberBand(QPainter& painter) const { DrawChart(painter, false); }

// Common path of both public draw calls. The painter's state is saved at the start and restored at
// the end, so pens, fonts and hints set by the steps do not leak to the caller.
void CTrendChart::DrawChart(QPainter& painter, bool withBand) const {
    const chart::Rect plot = Plot();
    // A frame too small for its margins draws nothing at all: a width of 90 or less leaves no plot
    // columns.
    if (plot.width <= 0 || plot.height <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Each map may scan all visible points for an automatic range, so both are built once here and
    // passed on.
    const chart::CAxisMap xmap = XMap();
    const chart::CAxisMap ymap = YMap();
    const chart::Ticks xt = chart::AxisTicks(xmap.GetRange(), m_XDecimals);
    // One decimal is the minimum for Y labels; a finer step raises it, as AxisTicks works out.
    const chart::Ticks yt = chart::AxisTicks(ymap.GetRange(), 1);

    DrawBackground(painter, plot, xmap);
    DrawGrid(painter, plot, xt, yt, xmap, ymap);
    if (m_XLabels) DrawXAxis(painter, plot, xt, xmap);
    DrawYAxis(painter, plot, yt, ymap);
    DrawSeries(painter, plot, xmap, ymap);
    if (withBand) DrawRubberBand(painter);
    DrawLegend(painter, plot);
    // The frame comes last so that it covers curve and grid pixels lying on the plot edge.
    painter.setPen(BlackPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQRect(plot));
    painter.restore();
}

void CTrendChart::DrawBackground(QPainter& p, const chart::Rect& plot, const chart::CAxisMap& xmap) const {
    if (!m_Shading) {
        p.fillRect(ToQRect(plot), Qt::white);
        return;
    }
    // Grey goes over the whole plot first and white over the span. A span outside the range or
    // with reversed limits has no width, and the plot then stays grey.
    p.fillRect(ToQRect(plot), kShadeColour);
    const chart::Rect span = chart::ShadingSpan(m_Shading->min, m_Shading->max, xmap, plot);
    if (span.width > 0) p.fillRect(ToQRect(span), Qt::white);
}

void CTrendChart::DrawGrid(QPainter& p, const chart::Rect& plot, const chart::Ticks& xt, const chart::Ticks& yt,
                           const chart::CAxisMap& xmap, const chart::CAxisMap& ymap) const {
    // No clip region is needed, because AxisTicks returns just the ticks that lie within the
    // range.
    p.setPen(QPen(kGridColour, 1, Qt::DotLine));
    for (double t : xt.major) {
        const int x = xmap.ToPixelInt(t);
        p.drawLine(x, plot.top, x, plot.Bottom());
    }
    for (double t : yt.major) {
        const int y = ymap.ToPixelInt(t);
        p.drawLine(plot.left, y, plot.Right(), y);
    }
}

void CTrendChart::DrawXAxis(QPainter& p, const chart::Rect& plot, const chart::Ticks& xt,
                            const chart::CAxisMap& xmap) const {
    const int axisY = plot.Bottom() + chart::kAxisGap;
    p.setPen(BlackPen());
    p.drawLine(plot.left, axisY, plot.Right(), axisY);
    // Minor ticks carry no label, so they are finished before the fonts are needed.
    for (double t : xt.minor) {
        const int x = xmap.ToPixelInt(t);
        p.drawLine(x, axisY, x, axisY + chart::kMinorTick);
    }
    const QFont font = ChartFont(p, kFontPoints);
    const QFont small = ChartFont(p, kSmallFontPoints);
    for (double t : xt.major) {
        const int x = xmap.ToPixelInt(t);
        p.drawLine(x, axisY, x, axisY + chart::kMajorTick);
        const std::string label = chart::TickLabel(t, xt.labelDecimals);
        p.setFont(chart::IsLongLabel(label) ? small : font);
        // The height is measured after the font choice, so the label box fits whichever size was
        // picked.
        const int h = QFontMetrics(p.font()).height();
        // The box reaches 50 pixels to each side of the tick, which centres the label under it.
        p.drawText(QRect(x - 50, plot.Bottom() + chart::kXLabelTop, 100, h), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromStdString(label));
    }
}

void CTrendChart::DrawYAxis(QPainter& p, const chart::Rect& plot, const chart::Ticks& yt,
                            const chart::CAxisMap& ymap) const {
    const int axisX = plot.left - chart::kAxisGap;
    p.setPen(BlackPen());
    p.drawLine(axisX, plot.top, axisX, plot.Bottom());
    for (double t : yt.minor) {
        const int y = ymap.ToPixelInt(t);
        p.drawLine(axisX - chart::kMinorTick, y, axisX, y);
    }
    const QFont font = ChartFont(p, kFontPoints);
    const QFont small = ChartFont(p, kSmallFontPoints);
    const int labelRight = axisX - chart::kYLabelGap;
    for (double t : yt.major) {
        const int y = ymap.ToPixelInt(t);
        p.drawLine(axisX - chart::kMajorTick, y, axisX, y);
        const std::string label = chart::TickLabel(t, yt.labelDecimals);
        p.setFont(chart::IsLongLabel(label) ? small : font);
        // The box spans from the frame's left edge to the label gap and 10 pixels above and below
        // the tick, so labels line up on the right and sit level with their ticks.
        p.drawText(QRect(0, y - 10, labelRight, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(label));
    }
}

void CTrendChart::DrawSeries(QPainter& p, const chart::Rect& plot, const chart::CAxisMap& xmap,
                             const chart::CAxisMap& ymap) const {
    QPolygon polygon;
    for (const Series& s : m_Series) {
        if (!s.visible || s.x.empty()) continue;
        // The tracer returns separate polylines in pixel coordinates, already clipped to the plot
        // and split at gaps, so no painter clipping is set here.
        const auto lines = chart::TracePolylines(s.x.data(), s.y.data(), static_cast<long>(s.x.size()), xmap,
                                                 ymap, plot, s.sorted);
        // A solid pen a few pixels wide is drawn as one-pixel lines side by
        // side (shifted across and down): the raster engine draws those
        // directly, where a wide pen first builds and fills an outline, which
        // is many times slower for long, noisy series. The pixels covered
        // are the same band.
        const int width = std::max(1, s.pen.width());
        // Dashed pens and solid pens wider than 4 pixels are drawn by Qt as they are.
        const bool sideBySide = s.pen.style() == Qt::SolidLine && width <= 4;
        std::vector<QPoint> offsets;
        // Lists the shifts across and then down, leaving out the second zero shift. Width 2 gives
        // (-1,0), (0,0) and (0,-1); width 3 gives five shifts. In general a pen of width w costs
        // 2w-1 passes.
        for (int d = -(width / 2); d < width - width / 2; ++d) offsets.emplace_back(d, 0);
        for (int d = -(width / 2); d < width - width / 2; ++d)
            if (d != 0) offsets.emplace_back(0, d);
        QPen pen = s.pen;
        if (sideBySide) {
            pen.setWidth(1);
            // A cosmetic pen keeps its one-pixel width even when the painter is scaled.
            pen.setCosmetic(true);
        }
        p.setPen(pen);
        for (const std::vector<chart::Point>& line : lines) {
            // The polygon is reused for all lines, which saves allocating a new one each time.
            polygon.resize(static_cast<int>(line.size()));
            // Rounds halves upwards exactly as ToPixelInt does, so curve points fall on the same
            // pixels as ticks and grid lines.
            for (size_t i = 0; i < line.size(); ++i)
                polygon[static_cast<int>(i)] =
                    QPoint(static_cast<int>(std::floor(line[i].x + 0.5)), static_cast<int>(std::floor(line[i].y + 0.5)));
            auto draw = [&]() {
                // A polyline with one point has no segment to draw, so an isolated sample is drawn
                // as a dot.
                if (polygon.size() == 1) p.drawPoint(polygon[0]);
                else p.drawPolyline(polygon);
            };
            if (!sideBySide) {
                draw();
                continue;
            }
            // Shifts -w/2 .. w-1-w/2 across and down: centred as the wide pen.
            QPoint at(0, 0);
            for (const QPoint& shift : offsets) {
                // Moves by the difference from the previous shift, since the polygon already
                // carries that one. For width 2 the moves are (-1,0), (1,0) and (0,-1).
                polygon.translate(shift - at);
                at = shift;
                draw();
            }
        }
    }
}

// Saves and restores the painter itself because it is also called on its own, outside DrawChart.
void CTrendChart::DrawRubberBand(QPainter& painter) const {
    if (!m_Band) return;
    painter.save();
    painter.setPen(BlackPen());
    painter.setBrush(Qt::NoBrush);
    // The stored corners keep the order in which they were given; normalizing allows a band
    // spanned in any direction.
    painter.drawRect(QRect(m_Band->first, m_Band->second).normalized());
    painter.restore();
}

// Measures the texts, lets LayoutLegend place them and then paints. Hidden groups are measured
// too, so that index g means the same group in the widths, the places and m_Legend.
void CTrendChart::DrawLegend(QPainter& p, const chart::Rect& plot) const {
    if (m_Legend.empty()) return;
    const QFont font = ChartFont(p, kFontPoints);
    // The metrics must come from the font the texts are drawn with, or the frames would not fit
    // them.
    const QFontMetrics metrics(font);
    std::vector<std::vector<int>> widths;
    std::vector<bool> visible;
    for (const TrendLegendGroup& g : m_Legend) {
        std::vector<int>& w = widths.emplace_back();
        for (const TrendLegendItem& item : g.items) w.push_back(metrics.horizontalAdvance(item.text));
        visible.push_back(g.visible);
    }
    const int bandTop = plot.top - chart::kLegendBand;
    const auto places = chart::LayoutLegend(widths, visible, plot.Right(), bandTop);
    p.setFont(font);
    for (size_t g = 0; g < places.size(); ++g) {
        if (!places[g].visible) continue;
        const TrendLegendGroup& group = m_Legend[g];
        for (size_t i = 0; i < group.items.size(); ++i) {
            const chart::LegendItemPlace& at = places[g].items[i];
            QPen pen = group.items[i].pen;
            // Flat caps end the sample exactly at its line length, so a wide pen does not run into
            // the text.
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(at.lineLeft, at.centreY, at.lineLeft + chart::kLegendLine, at.centreY);
            p.setPen(BlackPen());
            // The box is two pixels wider than the measured advance, as glyphs can reach slightly
            // past it.
            p.drawText(QRect(at.textLeft, at.centreY - chart::kLegendHeight / 2, widths[g][i] + 2,
                             chart::kLegendHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, group.items[i].text);
        }
        p.setPen(BlackPen());
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToQRect(places[g].frame));
    }
}

}  // namespace varnex::ui
