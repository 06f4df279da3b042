#include "ui/controls/LoggingChartPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

namespace varnex::ui {

namespace {

// The small clock beside the time axis caption.
QPixmap ClockIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(8, 8), QPointF(8, 4));
    painter.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return pixmap;
}

constexpr int kTimeBarHeight = 58;   // labels and ticks, with the scroll bar below
constexpr int kGap = 4;

}  // namespace

CLoggingChartPanel::CLoggingChartPanel(const CLoggingDisplay* display, const logchart::LoggingView* view,
                                       QWidget* parent)
    : QWidget(parent),
      m_PvPlot(new CPlotPv(display, view, this)),
      m_MvPlot(new CPlotMv(display, view, this)),
      m_PvBar(new CBar(display, view, this)),
      m_MvBar(new CBarMv(display, view, this)),
      m_TimeBar(new CTimeBar(display, view, this)),
      m_Caption(new CStaticEx(this)),
      m_Icon(new QLabel(this)) {
    setObjectName(QStringLiteral("loggingCharts"));
    m_Caption->setObjectName(QStringLiteral("timeAxisCaption"));
    m_Caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Caption->setWordWrap(false);
    m_Icon->setPixmap(ClockIcon());
    // The scales sit below their plots so the PV scale's overhang never
    // hides a plot's border.
    m_PvBar->lower();
    m_MvBar->lower();
    setMinimumSize(kScaleWidth + 200, 240);
}

void CLoggingChartPanel::Refresh() {
    m_PvPlot->Refresh();
    m_MvPlot->Refresh();
    m_PvBar->Refresh();
    m_MvBar->Refresh();
    m_TimeBar->Refresh();
}

void CLoggingChartPanel::MarkDirty() {
    m_PvPlot->MarkDirty();
    m_MvPlot->MarkDirty();
    m_PvBar->MarkDirty();
    m_MvBar->MarkDirty();
    m_TimeBar->MarkDirty();
}

void CLoggingChartPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

void CLoggingChartPanel::Place() {
    const int w = width();
    const int h = height();
    const int plotX = kScaleWidth;
    const int plotW = w - plotX - 2;
    // The PV plot about 70 % of what the time bar leaves (room for its 21
    // scale labels), the MV plot the rest.
    const int free = h - 2 * kScaleOverhang - kTimeBarHeight - 2 * kGap;
    const int pvH = free * 7 / 10;
    const int mvH = free - pvH;
    const int pvTop = kScaleOverhang;
    const int barTop = pvTop + pvH + kGap;
    const int mvTop = barTop + kTimeBarHeight + kGap;

    m_PvPlot->setGeometry(plotX, pvTop, plotW, pvH);
    m_MvPlot->setGeometry(plotX, mvTop, plotW, mvH);
    // The time bar's drawing lies exactly under the plots' drawing.
    const int frame = m_PvPlot->frameWidth();
    m_TimeBar->setGeometry(plotX + frame, barTop, plotW - 2 * frame, kTimeBarHeight);
    m_PvBar->setGeometry(0, pvTop - kScaleOverhang, kScaleWidth, pvH + 2 * kScaleOverhang);
    m_PvBar->SetArea(QRect(0, kScaleOverhang + frame, kScaleWidth, pvH - 2 * frame));
    m_MvBar->setGeometry(0, mvTop, kScaleWidth, mvH);
    m_MvBar->SetArea(QRect(0, frame, kScaleWidth, mvH - 2 * frame));
    m_Icon->setGeometry(2, barTop + 4, 16, 16);
    m_Caption->setGeometry(2, barTop + 22, kScaleWidth - 4, 20);
}

}  // namespace varnex::ui
