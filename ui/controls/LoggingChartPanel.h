#pragma once
// The logging page's chart area: the PV scale and plot, the time bar with
// its caption and icon, the MV scale and plot, laid out so that the plots
// and the time bar share one time scale (the same x and width of drawing)
// and each scale's area matches its plot's drawing height. The PV scale
// reaches 12 pixels beyond its plot at the top and the bottom, room for the
// end labels.

#include <QWidget>

#include "ui/controls/LoggingCharts.h"
#include "ui/controls/StaticEx.h"

class QLabel;

namespace varnex::ui {

class CLoggingChartPanel : public QWidget {
    Q_OBJECT
public:
    CLoggingChartPanel(const CLoggingDisplay* display, const logchart::LoggingView* view, QWidget* parent);

    CPlotPv* PvPlot() const { return m_PvPlot; }
    CPlotMv* MvPlot() const { return m_MvPlot; }
    CBar* PvBar() const { return m_PvBar; }
    CBarMv* MvBar() const { return m_MvBar; }
    CTimeBar* TimeBar() const { return m_TimeBar; }
    CStaticEx* TimeCaption() const { return m_Caption; }

    // Repaints what changed (the timer, scrolling).
    void Refresh();
    // Everything again (new series, new axis limits).
    void MarkDirty();

    static constexpr int kScaleWidth = 72;
    static constexpr int kScaleOverhang = 12;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();

    CPlotPv* m_PvPlot;
    CPlotMv* m_MvPlot;
    CBar* m_PvBar;
    CBarMv* m_MvBar;
    CTimeBar* m_TimeBar;
    CStaticEx* m_Caption;
    QLabel* m_Icon;
};

}  // namespace varnex::ui
