#pragma once
// The trend chart: an XY line chart painted with QPainter into a frame of
// a page (the model page's three charts, the simulation page's PV and MV
// charts, the zoom window's chart).
//
// A chart is set up with its frame size, its series and options, then
// drawn. Every decision about ranges, ticks, labels, mapping, clipping,
// thinning and the legend comes from the window-free functions of
// TrendScale.h; this class only paints.
//
//   CTrendChart chart(width, height, 2, true /*X labels*/, 0 /*X decimals*/);
//   chart.SetSeriesPen(0, TrendPen(QColor(255, 0, 0)));
//   chart.SetSeriesData(0, times, values);        // or AddPoint(0, t, v)
//   chart.SetFixedXRange(0, 600);                 // else automatic
//   chart.SetShading(100, 400);                   // grey outside, white inside
//   chart.AddLegendGroup({{"PV", TrendPen(QColor(255, 0, 0))}});
//   chart.Draw(painter);                          // painter on the frame
//
// Draw order: background (white, or grey with the shading span white), dotted
// green grid at every tick, X axis with labels (when the chart has X labels),
// Y axis with labels, the visible series in index order (clipped to the plot,
// thinned per pixel column when a column holds many points), the rubber band,
// the legend, the plot frame.

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

#include "ui/controls/TrendScale.h"

class QPainter;
class QFont;

namespace varnex::ui {

// A series pen: solid 2 px lines unless said otherwise.
QPen TrendPen(const QColor& colour, int width = 2, Qt::PenStyle style = Qt::SolidLine);

struct TrendLegendItem {
    QString text;
    QPen pen;
};

struct TrendLegendGroup {
    std::vector<TrendLegendItem> items;
    bool visible = true;
};

class CTrendChart {
public:
    // A chart for a frame `width` x `height` with `seriesCount` series; X
    // labels below the plot when `xLabels` (time labels), printed with
    // `xDecimals` decimals (0 or 1). Y labels always, with one decimal.
    CTrendChart(int width = 0, int height = 0, int seriesCount = 0, bool xLabels = true, int xDecimals = 0);

    // A new frame size; everything else stays.
    void Resize(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // ---- Series ----
    int SeriesCount() const { return static_cast<int>(m_Series.size()); }
    // Drops every series and sets a new count (empty, solid black 2 px pens).
    void SetSeriesCount(int count);
    // Appends a point; ignored for a series index outside 0..count-1.
    void AddPoint(int series, double x, double y);
    // Replaces the points of a series (the two lists are cut to the shorter).
    void SetSeriesData(int series, std::vector<double> x, std::vector<double> y);
    void ClearSeriesData(int series);
    void SetSeriesPen(int series, const QPen& pen);
    // A hidden series is neither drawn nor counted in an automatic range.
    void SetSeriesVisible(int series, bool visible);
    long PointCount(int series) const;

    // ---- Ranges ----
    void SetFixedXRange(double min, double max);
    void SetAutoXRange();
    void SetFixedYRange(double min, double max);
    void SetAutoYRange();
    // An automatic Y range symmetric about zero (zero in the middle).
    void SetSymmetricY(bool symmetric);
    // The ranges the chart draws: fixed, or worked out from the visible series.
    chart::Range XRange() const;
    chart::Range YRange() const;
    // Plot area, and the mappings of the ranges onto it.
    chart::Rect Plot() const;
    chart::CAxisMap XMap() const;
    chart::CAxisMap YMap() const;

    // ---- Shaded background ----
    // The plot is grey RGB(200,200,200) outside [from, to] (X values) and
    // white inside it.
    void SetShading(double from, double to);
    void ClearShading();

    // ---- Legend ----
    // Groups stand from the right edge of the plot leftwards in the order
    // added. A chart with at least one group keeps a 30 px band above the
    // plot for the legend. Returns the group's index.
    int AddLegendGroup(std::vector<TrendLegendItem> items, bool visible = true);
    void SetLegendGroupVisible(int group, bool visible);
    void ClearLegend();
    bool HasLegend() const { return !m_Legend.empty(); }

    // ---- Rubber band ----
    // A rectangle between two frame points, drawn in black without fill.
    void SetRubberBand(const QPoint& corner1, const QPoint& corner2);
    void ClearRubberBand();
    bool HasRubberBand() const { return m_Band.has_value(); }
    // The band's data window: left/right corner -> X min/max, lower/upper
    // corner -> Y min/max, by the ranges the chart draws.
    chart::DataWindow RubberBandWindow() const;
    // The data window of any two frame points by the same mapping.
    chart::DataWindow WindowOf(const QPoint& corner1, const QPoint& corner2) const;

    // Paints the chart; the painter's origin is the frame's top left corner.
    void Draw(QPainter& painter) const;
    // Everything but the rubber band, and the band alone (for a view that
    // keeps the rest in a back buffer and paints the band over it).
    void DrawWithoutRubberBand(QPainter& painter) const;
    void DrawRubberBand(QPainter& painter) const;

    // Fonts of the labels and the legend: 8 pt, and 6 pt for long labels, in
    // the family of `base` (by default the painter's font family).
    void SetFont(const QFont& base);

private:
    struct Series {
        std::vector<double> x;
        std::vector<double> y;
        QPen pen;
        bool visible = true;
        bool sorted = true;   // x values never decrease: visible range by binary search
    };

    void DrawChart(QPainter& painter, bool withBand) const;
    void DrawBackground(QPainter& p, const chart::Rect& plot, const chart::CAxisMap& xmap) const;
    void DrawGrid(QPainter& p, const chart::Rect& plot, const chart::Ticks& xt, const chart::Ticks& yt,
                  const chart::CAxisMap& xmap, const chart::CAxisMap& ymap) const;
    void DrawXAxis(QPainter& p, const chart::Rect& plot, const chart::Ticks& xt, const chart::CAxisMap& xmap) const;
    void DrawYAxis(QPainter& p, const chart::Rect& plot, const chart::Ticks& yt, const chart::CAxisMap& ymap) const;
    void DrawSeries(QPainter& p, const chart::Rect& plot, const chart::CAxisMap& xmap,
                    const chart::CAxisMap& ymap) const;
    void DrawLegend(QPainter& p, const chart::Rect& plot) const;
    chart::Range AutoRangeOf(bool yAxis) const;
    QFont ChartFont(const QPainter& painter, int points) const;

    int m_Width = 0;
    int m_Height = 0;
    bool m_XLabels = true;
    int m_XDecimals = 0;
    std::vector<Series> m_Series;
    std::optional<chart::Range> m_FixedX;
    std::optional<chart::Range> m_FixedY;
    bool m_SymmetricY = false;
    std::optional<chart::Range> m_Shading;
    std::vector<TrendLegendGroup> m_Legend;
    std::optional<std::pair<QPoint, QPoint>> m_Band;
    QString m_FontFamily;
};

}  // namespace varnex::ui
