#pragma once
// The live charts of the logging page: the PV plot (SP and PV), the MV plot,
// a value scale beside each (CBar, CBarMv) and the time bar under the PV
// plot with the time labels and the horizontal scroll bar.
//
// The charts hold no data: they read the display series (under the display
// lock) and the view (start and now time, edges, scrolled flag, PV axis,
// tick interval) that the page keeps. Every chart paints into a back buffer
// that is rebuilt only when the size, the view, the series' length or an
// explicit MarkDirty changed it; a repaint otherwise copies the buffer.
// The arithmetic is in LoggingChartMath.h.
//
//   CPlotPv* pv = new CPlotPv(&display, &view, this);
//   ... view changed (timer, scrolling, settings) ...
//   pv->Refresh();                      // repaints when the picture changed
//   pv->MarkDirty();                    // the series were replaced (same length)

#include <QFont>
#include <QFrame>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

#include "logging/DisplaySeries.h"
#include "ui/controls/LoggingChartMath.h"

class QScrollBar;

namespace varnex::ui {

// A chart widget that paints from a back buffer.
class CBufferedChart : public QFrame {
    Q_OBJECT
public:
    CBufferedChart(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

    // Repaints when the picture may have changed (view, size, series length).
    void Refresh();
    // The series changed in a way their length does not show: rebuild.
    void MarkDirty();
    // Builds the back buffer now and returns it (the drawing area only).
    const QImage& Rebuild();
    const QImage& Buffer() const { return m_Buffer; }
    // Back-buffer builds so far (a repaint without a change makes none).
    long Builds() const { return m_Builds; }

protected:
    // Draws the whole picture into an image of the drawing area's size.
    virtual void Render(QPainter& painter, const QSize& size) = 0;
    void paintEvent(QPaintEvent* event) override;

    const CLoggingDisplay* Display() const { return m_Display; }
    const logchart::LoggingView& View() const { return *m_View; }

private:
    struct Key {
        QSize size;
        std::int64_t start = 0, now = 0;
        float left = 0, right = 0, heightMin = 0, heightMax = 0;
        bool scrolled = false;
        int interval = 0;
        std::size_t count = 0;
        long generation = 0;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;

    const CLoggingDisplay* m_Display;
    const logchart::LoggingView* m_View;
    QImage m_Buffer;
    Key m_Built;
    bool m_HaveBuffer = false;
    long m_Generation = 0;
    long m_Builds = 0;
};

// A plot: black ground, grid, one polyline per series (with a dot at every
// point), against the shared time scale.
class CPlot : public CBufferedChart {
    Q_OBJECT
public:
    enum Kind { kPvAxis = 0, kMvAxis = 1 };
    // Series numbers: 0 SP, 1 PV, 2 MV.
    CPlot(const CLoggingDisplay* display, const logchart::LoggingView* view, int divisions, int firstSeries,
          int seriesCount, Kind kind, QWidget* parent);

    void SetGrid(bool on) { m_Grid = on; }
    void SetMarkers(bool on) { m_Markers = on; }
    // Samples converted to pixels by the last build.
    std::size_t ConvertedSamples() const { return m_Converted; }

protected:
    void Render(QPainter& painter, const QSize& size) override;
    virtual void DrawGrid(QPainter& painter, int tickPhase, int width, int height);

private:
    bool m_Grid = true;
    bool m_Markers = true;
    int m_Divisions;
    int m_FirstSeries;
    int m_SeriesCount;
    Kind m_Kind;
    std::size_t m_Converted = 0;
    std::array<QImage, 3> m_Dots;   // one dot per series colour, copied at every point
};

class CPlotPv : public CPlot {
    Q_OBJECT
public:
    CPlotPv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

protected:
    void DrawGrid(QPainter& painter, int tickPhase, int width, int height) override;
};

class CPlotMv : public CPlot {
    Q_OBJECT
public:
    CPlotMv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

protected:
    void DrawGrid(QPainter& painter, int tickPhase, int width, int height) override;
};

// The PV scale: axis, 101 ticks and 21 labels from HeightMin to HeightMax
// over the scale area (the plot's vertical extent in this window).
class CBar : public CBufferedChart {
    Q_OBJECT
public:
    CBar(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);
    // The area of the scale: from rect's top to its bottom.
    void SetArea(const QRect& rect);
    QRect Area() const { return m_Area; }

protected:
    void Render(QPainter& painter, const QSize& size) override;
    virtual void DrawScale(QPainter& painter, int width);
    void DrawTicks(QPainter& painter, int width, const std::vector<logchart::ScaleTick>& ticks);

    QRect m_Area;
    QFont m_Font;
};

// The MV scale: ticks and labels at 100, 50 and 0 %.
class CBarMv : public CBar {
    Q_OBJECT
public:
    CBarMv(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

protected:
    void DrawScale(QPainter& painter, int width) override;
};

// The drawing of the time bar (ticks and labels).
class CTimeBarArea : public CBufferedChart {
    Q_OBJECT
public:
    CTimeBarArea(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);
    void SetLabels(bool on);
    bool Labels() const { return m_Labels; }

signals:
    void resized();

protected:
    void Render(QPainter& painter, const QSize& size) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_Labels = true;
    QFont m_Font;
};

// The time bar: the drawing above, the horizontal scroll bar below.
class CTimeBar : public QWidget {
    Q_OBJECT
public:
    CTimeBar(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

    // Sets the scroll bar for the window's left and right edge.
    void SetRange(float left, float right);
    // Width of the drawing in pixels (the width the edges are measured in).
    int ClientWidth() const;
    void SetLabels(bool on) { m_Area->SetLabels(on); }
    void Refresh() { m_Area->Refresh(); }
    void MarkDirty() { m_Area->MarkDirty(); }
    CTimeBarArea* Area() const { return m_Area; }
    QScrollBar* ScrollBar() const { return m_Scroll; }

signals:
    // The user scrolled: a logchart::ScrollCode and the thumb position.
    void scrollRequested(int code, int thumbPosition);
    // The drawing's width changed.
    void sizeChanged();

private:
    void OnAction(int action);

    CTimeBarArea* m_Area;
    QScrollBar* m_Scroll;
};

}  // namespace varnex::ui
