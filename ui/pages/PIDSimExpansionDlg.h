#pragma once
// The zoom window of the simulation page: the PV chart's series (PV and SP
// of the base, recorded and current run) enlarged to the time and PV window
// dragged out on the page, with time labels of one decimal. The recorded
// and base runs appear when their box on the page was ticked and they have
// rows. No inputs; OK or the close box ends it.

#include <QDialog>

namespace varnex::ui {
class CTrendView;
}

namespace varnex::pages {

class CPIDSimExpansionDlg : public QDialog {
    Q_OBJECT
public:
    CPIDSimExpansionDlg(double timeMin, double timeMax, double pvMin, double pvMax, bool showRecorded, bool showBase,
                        QWidget* parent = nullptr);

    ui::CTrendView* View() const { return m_View; }

private:
    ui::CTrendView* m_View = nullptr;
};

}  // namespace varnex::pages
