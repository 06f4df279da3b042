/*
 * Shows a trend chart through a cached image and turns a left-button drag into a data window.
 * Changes of content or size only mark the image as stale, and the next paint or Rendered() call
 * rebuilds it through RebuildIfStale(). The mouse handlers share a drag flag and a start point,
 * and leave the corners and their conversion to data values to the chart.
 */
#include "ui/controls/TrendView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace varnex::ui {

CTrendView::CTrendView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background for this widget, so paintEvent must cover every pixel; the
    // buffer does, being as large as the frame and filled with the window colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_Chart.Resize(width(), height());
}

void CTrendView::ChartChanged() {
    m_Stale = true;
    update();
}

void CTrendView::SetChartShown(bool shown) {
    if (m_Shown == shown) return;
    m_Shown = shown;
    ChartChanged();
}

void CTrendView::SetRubberBandEnabled(bool enabled) {
    m_BandEnabled = enabled;
    if (!enabled && m_Dragging) {
        m_Dragging = false;
        m_Chart.ClearRubberBand();
        update();
    }
}

void CTrendView::RebuildIfStale() {
    const QSize size = this->size();
    if (!m_Stale && m_Buffer.size() == size) return;
    m_Chart.Resize(size.width(), size.height());
    m_Buffer = QImage(size, QImage::Format_RGB32);
    m_Buffer.fill(palette().color(QPalette::Window));
    if (m_Shown && !size.isEmpty()) {
        QPainter painter(&m_Buffer);
        painter.setFont(font());
        // The band is painted over the buffer, never into it.
        m_Chart.DrawWithoutRubberBand(painter);
    }
    m_Stale = false;
    ++m_Builds;
}

void CTrendView::paintEvent(QPaintEvent*) {
    RebuildIfStale();
    QPainter painter(this);
    painter.drawImage(0, 0, m_Buffer);
    if (m_Shown) m_Chart.DrawRubberBand(painter);
}

void CTrendView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_Chart.Resize(width(), height());
    m_Stale = true;
}

QImage CTrendView::Rendered() {
    RebuildIfStale();
    QImage image = m_Buffer.copy();
    if (m_Shown && m_Chart.HasRubberBand()) {
        QPainter painter(&image);
        m_Chart.DrawRubberBand(painter);
    }
    return image;
}

void CTrendView::mousePressEvent(QMouseEvent* event) {
    if (!m_BandEnabled || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_Dragging = true;
    m_DragStart = event->position().toPoint();
    m_Chart.SetRubberBand(m_DragStart, m_DragStart);
    update();
    emit rubberBandMoved();
}

void CTrendView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_Dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Outside the frame the band keeps its last corner inside; the drag itself goes on.
    if (!rect().contains(at)) return;
    m_Chart.SetRubberBand(m_DragStart, at);
    update();
    emit rubberBandMoved();
}

void CTrendView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_Dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_Dragging = false;
    const QPoint at = event->position().toPoint();
    const bool inside = rect().contains(at);
    chart::DataWindow window;
    if (inside) {
        m_Chart.SetRubberBand(m_DragStart, at);
        // The window has to be read before the band is cleared. The signal goes out last, so a
        // receiver finds the drag already over.
        window = m_Chart.RubberBandWindow();
    }
    m_Chart.ClearRubberBand();
    update();
    if (inside) emit dataWindowSelected(window.xMin, window.xMax, window.yMin, window.yMax);
}

}  // namespace varnex::ui
