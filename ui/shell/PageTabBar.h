#pragma once
// The tab row of the main window, drawn by the program: every tab in the
// window's face colour, the selected one in light grey, the text centred,
// black for a page the user may enter and grey for one the page gate keeps
// closed (CPageGate::TabGrey).

#include <QTabBar>

namespace varnex::tuning {
class CPageGate;
}

namespace varnex::ui {

class CPageTabBar : public QTabBar {
    Q_OBJECT
public:
    CPageTabBar(const tuning::CPageGate& gate, QWidget* parent);

    // Text colours the tabs are drawn with.
    static QColor EnabledTextColor() { return QColor(0, 0, 0); }
    static QColor GreyTextColor() { return QColor(128, 128, 128); }
    QColor TextColorOf(int index) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;

private:
    const tuning::CPageGate& m_Gate;
};

}  // namespace varnex::ui
