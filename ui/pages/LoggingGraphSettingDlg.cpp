/*
 * Lays out four whole-number fields in a grid and decides when OK may close the dialog. The
 * constructor gives the fields their ranges, then fills them from the settings passed in. On OK,
 * accept takes the fields in turn, asks Refused about the typed text and then lets the field
 * validate itself; the first refused field ends the walk and gets the focus. Values reads the
 * fields back and is meant to be called once accept has closed the dialog.
 */
#include "ui/pages/LoggingGraphSettingDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "ui/pages/LoggingText.h"
#include "ui/shell/DialogButtons.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/NumberText.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace {

// Used both for the fields' own ranges and by Refused, so the check on leaving a field and the
// check on OK apply the same limits.
constexpr double kPvLow = -999.0;
constexpr double kPvHigh = 9999.0;
constexpr double kTickLow = 1.0;
constexpr double kTickHigh = 7200.0;
constexpr double kLogLow = 1.0;
constexpr double kLogHigh = 100.0;

// Cuts towards zero instead of rounding: 1299.9 gives "1299". Going through an integer also turns
// -0.5 into "0", not "-0".
QString WholeText(double value) { return QString::number(static_cast<long long>(std::trunc(value))); }

QLabel* Label(int id, QWidget* parent) {
    auto* label = new QLabel(parent);
    SetTextFromResource(label, id);
    return label;
}

}  // namespace

CLoggingGraphSettingDlg::CLoggingGraphSettingDlg(const GraphSettings& values, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("loggingGraphSettings"));
    SetTextFromResource(this, logpage::ids::kGraphTitle);
    m_Min = new CNumberEdit(this);
    m_Max = new CNumberEdit(this);
    m_Tick = new CNumberEdit(this);
    m_Log = new CNumberEdit(this);
    m_Min->setObjectName(QStringLiteral("pvMin"));
    m_Max->setObjectName(QStringLiteral("pvMax"));
    m_Tick->setObjectName(QStringLiteral("tickInterval"));
    m_Log->setObjectName(QStringLiteral("logInterval"));
    // Each PV field is bounded by the other one, so both must exist before this pair of calls;
    // only the outer limits are fixed.
    m_Min->SetLowerOf(m_Max, 0, kPvLow);
    m_Max->SetUpperOf(m_Min, 0, kPvHigh);
    m_Tick->SetRange(0, kTickLow, kTickHigh);
    m_Log->SetRange(0, kLogLow, kLogHigh);
    m_Min->SetAcceptedText(WholeText(values.heightMin));
    m_Max->SetAcceptedText(WholeText(values.heightMax));
    m_Tick->SetAcceptedText(WholeText(values.timeInterval));
    m_Log->SetAcceptedText(WholeText(values.logInterval));
    for (CNumberEdit* edit : {m_Min, m_Max, m_Tick, m_Log}) {
        edit->setFixedWidth(80);
        edit->setAlignment(Qt::AlignRight);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(Label(logpage::ids::kGraphRange, this), 0, 5);
    grid->addWidget(Label(logpage::ids::kGraphPvAxis, this), 1, 0);
    grid->addWidget(Label(logpage::ids::kGraphMinimum, this), 1, 1);
    grid->addWidget(m_Min, 1, 2);
    grid->addWidget(Label(logpage::ids::kGraphMaximum, this), 1, 3);
    grid->addWidget(m_Max, 1, 4);
    grid->addWidget(Label(logpage::ids::kGraphPvRange, this), 1, 5);
    grid->addWidget(Label(logpage::ids::kGraphTick, this), 2, 0, 1, 3);
    grid->addWidget(m_Tick, 2, 4);
    grid->addWidget(Label(logpage::ids::kGraphTickRange, this), 2, 5);
    grid->addWidget(Label(logpage::ids::kGraphLogInterval, this), 3, 0, 1, 3);
    grid->addWidget(m_Log, 3, 4);
    grid->addWidget(Label(logpage::ids::kGraphLogRange, this), 3, 5);

    // Enter is left to keyPressEvent, so that pressing it in a field does not press OK.
    const DialogButtons buttons = MakeOkCancelButtons(*this, EnterKey::LeftToDialog);
    m_Ok = buttons.ok;
    m_Cancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons.row);
}

// The narrowing to float loses nothing, since whole numbers within -999..9999 are exact in a
// float.
GraphSettings CLoggingGraphSettingDlg::Values() const {
    GraphSettings values;
    values.heightMin = m_Min->FloatValue();
    values.heightMax = m_Max->FloatValue();
    values.timeInterval = m_Tick->IntValue();
    values.logInterval = m_Log->IntValue();
    return values;
}

// Judges the text without changing the field. Equal PV limits are refused: with a maximum of 1300,
// a minimum of 1300 fails v < 1300 while 1299 passes. The last return serves the logging interval,
// so a further field would need its own branch before it.
bool CLoggingGraphSettingDlg::Refused(const CNumberEdit* edit) const {
    const std::string text = edit->text().toStdString();
    if (!IsNumberText(text)) return true;
    const double v = EditTextToDouble(text);
    if (edit == m_Min) return !(v >= kPvLow && v < m_Max->Value());
    if (edit == m_Max) return !(v > m_Min->Value() && v <= kPvHigh);
    if (edit == m_Tick) return !(v >= kTickLow && v <= kTickHigh);
    return !(v >= kLogLow && v <= kLogHigh);
}

void CLoggingGraphSettingDlg::accept() {
    for (CNumberEdit* edit : {m_Min, m_Max, m_Tick, m_Log}) {
        // Must be asked before Validate, which puts back the accepted text and so hides that the
        // entry was refused.
        const bool refused = Refused(edit);
        edit->Validate();   // a refused entry returns to its last accepted text
        if (refused) {
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void CLoggingGraphSettingDlg::keyPressEvent(QKeyEvent* event) {
    // Enter in a field only checks it (the field handles it); elsewhere it
    // clicks the focused button. Escape cancels as in every dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The cast yields null when a number field has the focus, so nothing is clicked. The event
        // is accepted either way, which keeps QDialog from pressing its default button.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace varnex::ui
