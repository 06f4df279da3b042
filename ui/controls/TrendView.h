#pragma once
// A frame that shows one trend chart (TrendChart.h). The chart is painted
// into a back buffer that is rebuilt only when the chart's content or the
// frame's size changed; an ordinary repaint copies the buffer. The rubber
// band of a zoom drag is painted over the buffer, so dragging never
// rebuilds it.
//
//   CTrendView* view = new CTrendView(page);
//   CTrendChart& chart = view->Chart();        // size follows the frame
//   chart.SetSeriesCount(2); ... fill ...
//   view->ChartChanged();                      // rebuild once, repaint
//
// Zoom drag: with SetRubberBandEnabled(true) a left-button press inside the
// frame starts a band, moves inside the frame drag its second corner, and a
// release inside the frame emits dataWindowSelected with the band's data
// window (X = time min/max, Y min/max) and ends the drag. A release outside
// the frame drops the band without a signal.

#include <QImage>
#include <QWidget>

#include "ui/controls/TrendChart.h"

namespace varnex::ui {

class CTrendView : public QWidget {
    Q_OBJECT
public:
    explicit CTrendView(QWidget* parent = nullptr);

    CTrendChart& Chart() { return m_Chart; }
    const CTrendChart& Chart() const { return m_Chart; }
    // The chart's content changed: the back buffer is rebuilt at the next paint.
    void ChartChanged();
    // Whether the chart is drawn at all (an empty frame otherwise).
    void SetChartShown(bool shown);
    bool ChartShown() const { return m_Shown; }

    void SetRubberBandEnabled(bool enabled);
    bool RubberBandEnabled() const { return m_BandEnabled; }
    bool Dragging() const { return m_Dragging; }

    // The frame as painted (buffer and band), for tests and screenshots.
    QImage Rendered();
    // How often the back buffer was rebuilt (tests of the repaint rule).
    int BufferBuilds() const { return m_Builds; }

signals:
    // The band was released inside the frame.
    void dataWindowSelected(double xMin, double xMax, double yMin, double yMax);
    // The band's corners changed during a drag.
    void rubberBandMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RebuildIfStale();

    CTrendChart m_Chart;
    QImage m_Buffer;
    bool m_Stale = true;
    bool m_Shown = true;
    bool m_BandEnabled = false;
    bool m_Dragging = false;
    QPoint m_DragStart;
    int m_Builds = 0;
};

}  // namespace varnex::ui
