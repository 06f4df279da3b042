/*
 * Edits the PV, MV and time axis limits of the simulation charts. The constructor creates the
 * fields, sets their limits and then fills them from the store; accept() checks them again, and
 * Entered() hands back the six values. The store is only read here, so applying the result is up
 * to the caller.
 */
#include "ui/pages/PIDSimGraphSettingDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/Store.h"
#include "ui/pages/SimDialogRules.h"
#include "ui/pages/SimText.h"
#include "ui/shell/DialogButtons.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/UiText.h"

namespace varnex::pages {

using ui::CNumberEdit;
using ui::UiText;

namespace {

// Leaves the range open, since it depends on a partner field that may not exist yet.
CNumberEdit* NewEdit(QWidget* parent, const char* name) {
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(80);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

}  // namespace

CPIDSimGraphSettingDlg::CPIDSimGraphSettingDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("simGraphSettings"));
    setWindowTitle(UiText(ids::kGraphTitle));
    const CSettingData& s = *GetSettingData();

    m_PVMin = NewEdit(this, "pvMin");
    m_PVMax = NewEdit(this, "pvMax");
    m_MVMin = NewEdit(this, "mvMin");
    m_MVMax = NewEdit(this, "mvMax");
    m_TimeMin = NewEdit(this, "timeMin");
    m_TimeMax = NewEdit(this, "timeMax");

    const FieldRange pv = GraphRange(GraphAxis::kPV);
    const FieldRange mv = GraphRange(GraphAxis::kMV);
    const FieldRange time = GraphRange(GraphAxis::kTime);
    // SetLowerOf and SetUpperOf take the partner field, so both edits of a pair must exist by now.
    // Each field gets its fixed outer limit here, and its other limit comes from the partner.
    m_PVMin->SetLowerOf(m_PVMax, pv.decimals, pv.min);
    m_PVMax->SetUpperOf(m_PVMin, pv.decimals, pv.max);
    m_MVMin->SetLowerOf(m_MVMax, mv.decimals, mv.min);
    m_MVMax->SetUpperOf(m_MVMin, mv.decimals, mv.max);
    m_TimeMin->SetRange(time.decimals, 0.0, time.max);
    m_TimeMin->setEnabled(false);   // the runs always start at 0 s
    // The lower limit comes from the stored minimum and not from the partner field: that field is
    // disabled, so the user cannot move it while the dialog is open.
    m_TimeMax->SetRange(time.decimals, GraphTimeMaxMin(s.GetGraphTimeMin()), time.max);

    m_PVMin->SetValue(s.GetGraphPVMin());
    m_PVMax->SetValue(s.GetGraphPVMax());
    m_MVMin->SetValue(s.GetGraphMVMin());
    m_MVMax->SetValue(s.GetGraphMVMax());
    m_TimeMin->SetValue(s.GetGraphTimeMin());
    m_TimeMax->SetValue(s.GetGraphTimeMax());
    // Kept from the store and not from the field's text, so it is free of any rounding in the
    // display.
    m_TimeMaxAtOpening = s.GetGraphTimeMax();

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(UiText(ids::kGraphMinimum), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(UiText(ids::kGraphMaximum), this), 0, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(UiText(ids::kSettingRange), this), 0, 3, Qt::AlignHCenter);
    // Columns are label, minimum, maximum and allowed range; row 0 holds the heads, so axes start
    // at row 1.
    auto row = [&](int r, int labelId, CNumberEdit* min, CNumberEdit* max, int rangeId) {
        grid->addWidget(new QLabel(UiText(labelId), this), r, 0);
        grid->addWidget(min, r, 1);
        grid->addWidget(max, r, 2);
        grid->addWidget(new QLabel(UiText(rangeId), this), r, 3);
    };
    row(1, ids::kGraphPV, m_PVMin, m_PVMax, pv.labelId);
    row(2, ids::kGraphMV, m_MVMin, m_MVMax, mv.labelId);
    row(3, ids::kGraphTime, m_TimeMin, m_TimeMax, time.labelId);

    const ui::DialogButtons buttons = ui::MakeOkCancelButtons(*this, ui::EnterKey::LeftToDialog);
    m_Ok = buttons.ok;
    m_Ok->setObjectName(QStringLiteral("ok"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons.row);
}

// Reads what the fields hold at the moment of the call; the values have passed the checks only
// once accept() has run.
CPIDSimGraphSettingDlg::Values CPIDSimGraphSettingDlg::Entered() const {
    Values v;
    v.pvMin = m_PVMin->FloatValue();
    v.pvMax = m_PVMax->FloatValue();
    v.mvMin = m_MVMin->FloatValue();
    v.mvMax = m_MVMax->FloatValue();
    v.timeMin = m_TimeMin->FloatValue();
    v.timeMax = m_TimeMax->FloatValue();
    return v;
}

void CPIDSimGraphSettingDlg::accept() {
    // The same checks as on leaving each field; a refused entry shows its
    // last accepted text again and that value is taken.
    for (CNumberEdit* edit : {m_PVMin, m_PVMax, m_MVMin, m_MVMax, m_TimeMax}) edit->Validate();
    // The time minimum is left out of the loop above because its field is disabled and keeps the
    // value set at opening.
    QDialog::accept();
}

}  // namespace varnex::pages
