/*
 * Draws the row of page tabs by hand instead of in the platform style. The text colour is asked
 * from the page gate at every paint and not stored, so a change of the gate shows once the bar is
 * repainted.
 */
#include "ui/shell/PageTabBar.h"

#include <QPainter>

#include <algorithm>

#include "tuning/PageGate.h"

namespace varnex::ui {

namespace {
constexpr int kTabWidth = 175;
constexpr int kTabHeight = 20;
const QColor kSelectedFill(220, 220, 220);
}  // namespace

// The gate is held by reference and must outlive the bar.
CPageTabBar::CPageTabBar(const tuning::CPageGate& gate, QWidget* parent) : QTabBar(parent), m_Gate(gate) {
    setObjectName(QStringLiteral("pageTabs"));
    setDrawBase(true);
    setExpanding(false);
    setUsesScrollButtons(false);
    setFocusPolicy(Qt::NoFocus);
}

QColor CPageTabBar::TextColorOf(int index) const {
    return m_Gate.TabGrey(index) ? GreyTextColor() : EnabledTextColor();
}

// A font 12 pixels high keeps the height at 20; one 16 high gives 24.
QSize CPageTabBar::tabSizeHint(int) const {
    // 175 x 20 as laid out for the original font; taller where the font
    // needs it, so no text is cut.
    return QSize(kTabWidth, std::max(kTabHeight, fontMetrics().height() + 8));
}

void CPageTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor frame = palette().color(QPalette::Mid);
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        if (!selected) r.adjust(0, 2, 0, 0);
        painter.fillRect(r, selected ? kSelectedFill : face);
        painter.setPen(frame);
        // The pen draws one pixel beyond the given size, hence the -1. The selected tab keeps its
        // full height, so its bottom line falls below the tab.
        painter.drawRect(r.adjusted(0, 0, -1, selected ? 0 : -1));
        painter.setPen(TextColorOf(i));
        painter.drawText(r, Qt::AlignCenter, tabText(i));
    }
}

}  // namespace varnex::ui
