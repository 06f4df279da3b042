/*
 * Edits three numeric settings of the project in a form with one row per setting. The constructor
 * fills the fields from the project data and picks two labels by the temperature unit. Nothing is
 * written before accept(), so leaving the dialog in another way keeps the stored values.
 */
#include "ui/pages/CreateModelConditionSettingDlg.h"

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

CCreateModelConditionSettingDlg::CCreateModelConditionSettingDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("modelConditionSettings"));
    SetTextFromResource(this, ids::kConditionTitle);
    const int unit = GetSettingData()->GetTemp_Unit();
    const CProjectData& p = *GetProjectData();
    constexpr int decimals = modelpage::kConditionDecimals;

    m_Offset = new CNumberEdit(this);
    m_Offset->SetRange(decimals, modelpage::kOffsetRow.min, modelpage::kOffsetRow.max);
    m_Offset->SetValue(p.GetOffset());
    m_LagHigh = new CNumberEdit(this);
    m_LagHigh->SetRange(decimals, modelpage::kLagHighRow.min, modelpage::kLagHighRow.max);
    m_LagHigh->SetValue(p.GetLag_High());
    m_ErrLimit = new CNumberEdit(this);
    m_ErrLimit->SetRange(decimals, modelpage::kErrLimitRow.min, modelpage::kErrLimitRow.max);
    m_ErrLimit->SetValue(p.GetErr_Average_Limit());
    // The unit is read once, here. The model page builds a new dialog for each opening, so a
    // changed unit shows the next time.
    m_OffsetLabel = new QLabel(UiText(modelpage::OffsetLabelId(unit)), this);
    m_ErrLimitLabel = new QLabel(UiText(modelpage::ErrLimitLabelId(unit)), this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(new QLabel(UiText(ids::kInitialValue), this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(UiText(ids::kSettingRange), this), 0, 3, Qt::AlignCenter);
    // Columns are label, field, default and permitted range. Row 0 holds the headings of the last
    // two, so settings start at row 1.
    auto row = [&](int r, QLabel* label, CNumberEdit* edit, int defaultId, int rangeId) {
        edit->setFixedWidth(80);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(new QLabel(UiText(defaultId), this), r, 2, Qt::AlignCenter);
        grid->addWidget(new QLabel(UiText(rangeId), this), r, 3);
    };
    row(1, m_OffsetLabel, m_Offset, ids::kOffsetDefault, ids::kOffsetRange);
    row(2, new QLabel(UiText(ids::kLagHigh), this), m_LagHigh, ids::kLagHighDefault, ids::kLagHighRange);
    row(3, m_ErrLimitLabel, m_ErrLimit, ids::kErrLimitDefault, ids::kErrLimitRange);

    const DialogButtons buttons = MakeOkCancelButtons(*this, EnterKey::PressesOk);
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons.row);
}

void CCreateModelConditionSettingDlg::accept() {
    DebugTrace("START");
    // A number still being typed has not been checked by leaving its field, so all three are
    // validated before any is read.
    for (CNumberEdit* edit : {m_Offset, m_LagHigh, m_ErrLimit}) edit->Validate();
    CProjectData& p = *GetProjectData();
    // Each setter is called on its own: a refused value is traced and the others are still stored.
    if (!p.SetOffset(m_Offset->FloatValue())) DebugTrace("[ERROR]Value=%.1f", m_Offset->Value());
    if (!p.SetLag_High(m_LagHigh->Value())) DebugTrace("[ERROR]Value=%.1f", m_LagHigh->Value());
    if (!p.SetErr_Average_Limit(m_ErrLimit->Value())) DebugTrace("[ERROR]Value=%.1f", m_ErrLimit->Value());
    GetSettingData()->SetModified(true);
    DebugTrace("END");
    // This ends exec() with Accepted, whereupon the model page reads the error limit back from the
    // project data; the values must be stored by then.
    QDialog::accept();
}

}  // namespace varnex::ui
