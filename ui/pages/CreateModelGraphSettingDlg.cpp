/*
 * Edits the lower and upper limits of the model charts' PV and time axes as two pairs of linked
 * number fields. The constructor ties each field to its partner, fills the four from the store and
 * lays them out in a grid with OK and Cancel. Nothing is written while the user types; the values
 * go back to the store together in accept().
 */
#include "ui/pages/CreateModelGraphSettingDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/DebugTrace.h"
#include "store/Store.h"
#include "ui/pages/ModelPageRules.h"
#include "ui/pages/ModelPageText.h"
#include "ui/shell/DialogButtons.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace ids = modelpage::ids;

CCreateModelGraphSettingDlg::CCreateModelGraphSettingDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("modelGraphSettings"));
    SetTextFromResource(this, ids::kGraphTitle);
    m_PvMin = new CNumberEdit(this);
    m_PvMax = new CNumberEdit(this);
    m_TimeMin = new CNumberEdit(this);
    m_TimeMax = new CNumberEdit(this);
    // All four fields exist before the linking starts, because each call needs its partner's
    // pointer. The 0 asks for no decimals, and the last argument is the fixed outer limit on the
    // side that the partner does not bound.
    m_PvMin->SetLowerOf(m_PvMax, 0, modelpage::kGraphPvLowest);
    m_PvMax->SetUpperOf(m_PvMin, 0, modelpage::kGraphPvHighest);
    m_TimeMin->SetLowerOf(m_TimeMax, 0, modelpage::kGraphTimeLowest);
    m_TimeMax->SetUpperOf(m_TimeMin, 0, modelpage::kGraphTimeHighest);

    // The dialog opens with the ranges now in the store, so OK without an edit hands the same four
    // numbers back.
    const CSettingData& s = *GetSettingData();
    m_PvMin->SetValue(s.GetPV_Range_Min());
    m_PvMax->SetValue(s.GetPV_Range_Max());
    m_TimeMin->SetValue(s.GetTime_Range_Min());
    m_TimeMax->SetValue(s.GetTime_Range_Max());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(UiText(ids::kMinimum), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(UiText(ids::kMaximum), this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(UiText(ids::kSettingRange), this), 0, 3, Qt::AlignCenter);
    grid->addWidget(new QLabel(UiText(ids::kPvAxis), this), 1, 0);
    grid->addWidget(m_PvMin, 1, 1);
    grid->addWidget(m_PvMax, 1, 2);
    grid->addWidget(new QLabel(UiText(ids::kPvAxisRange), this), 1, 3);
    grid->addWidget(new QLabel(UiText(ids::kTimeAxis), this), 2, 0);
    grid->addWidget(m_TimeMin, 2, 1);
    grid->addWidget(m_TimeMax, 2, 2);
    grid->addWidget(new QLabel(UiText(ids::kTimeAxisRange), this), 2, 3);
    for (CNumberEdit* edit : {m_PvMin, m_PvMax, m_TimeMin, m_TimeMax}) edit->setFixedWidth(80);

    const DialogButtons buttons = MakeOkCancelButtons(*this, EnterKey::PressesOk);
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons.row);
}

// Overrides the QDialog slot so that the values are stored before the base class closes the
// dialog. On Cancel this code does not run and the store keeps its ranges.
void CCreateModelGraphSettingDlg::accept() {
    DebugTrace("START");
    // The four checks once more: a field still being typed in counts too.
    for (CNumberEdit* edit : {m_PvMin, m_PvMax, m_TimeMin, m_TimeMax}) edit->Validate();
    if (!modelpage::StoreGraphRanges(m_PvMin->Value(), m_PvMax->Value(), m_TimeMin->Value(), m_TimeMax->Value()))
        DebugTrace("[ERROR]graph range refused");
    GetSettingData()->SetModified(true);
    DebugTrace("END");
    QDialog::accept();
}

}  // namespace varnex::ui
