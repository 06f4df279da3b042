/*
 * Shows one trend chart for a fixed time and PV window, with an OK button. All the work is in the
 * constructor: it replaces the view's chart, fills it from the stored runs and then tells the
 * view.
 */
#include "ui/pages/PIDSimExpansionDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/TrendView.h"
#include "ui/pages/SimText.h"
#include "ui/pages/SimTrendCharts.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::pages {

CPIDSimExpansionDlg::CPIDSimExpansionDlg(double timeMin, double timeMax, double pvMin, double pvMax,
                                         bool showRecorded, bool showBase, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("simExpansion"));
    setWindowTitle(ui::UiText(ids::kExpansionTitle));
    m_View = new ui::CTrendView(this);
    m_View->setObjectName(QStringLiteral("zoomChart"));
    m_View->setMinimumSize(640, 400);
    ui::CTrendChart& chart = m_View->Chart();
    // Assigning replaces the whole chart, so it must come before the fill. `chart` is a reference,
    // so the view's own chart is changed.
    chart = ui::CTrendChart(0, 0, 0, true, 1);   // time labels with one decimal
    FillZoomChart(chart, StoreChartRuns(showRecorded, showBase), timeMin, timeMax, pvMin, pvMax);
    // Called after the direct changes to the chart, which were made behind the view's back.
    m_View->ChartChanged();

    auto* ok = new QPushButton(ui::UiText(shell::ids::kButtonOk), this);
    // As the default button it also answers the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_View, 1);
    layout->addLayout(buttons);
    resize(800, 520);
}

}  // namespace varnex::pages
