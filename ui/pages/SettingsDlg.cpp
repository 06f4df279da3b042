/*
 * Builds the settings page and moves values between its controls and the shared settings store,
 * which holds the truth. RefreshControls carries the store to the widgets; OnFieldAccepted and the
 * combo handlers carry an entry back as soon as it is accepted. Combo indexes double as stored
 * codes, so the combos are filled and selected with their signals blocked, or a refresh would look
 * like a user's choice. Controller actions and "complete" first commit the field being typed in,
 * and m_Busy keeps them from overlapping.
 */
#include "ui/pages/SettingsDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "files/SettingFiles.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "tuning/PageGate.h"
#include "ui/controls/ProgressRun.h"
#include "ui/pages/SettingsText.h"
#include "ui/shell/BusyFlag.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace ids = settings_ids;
using shell::MessageButtons;
using shell::MessageIcon;

namespace {

// The loops over the number fields run through this list, and Slot() uses the enum value as index
// into arrays of kFieldCount (8) entries. A new field therefore needs an entry here, a larger
// kFieldCount, a label id, an object name and an addField call in BuildControls; without that call
// its pointers stay null and RetranslateUi would use them.
constexpr SettingsField kFields[] = {SettingsField::P,      SettingsField::I,     SettingsField::D,
                                     SettingsField::Alpha,  SettingsField::MvHigh, SettingsField::MvLow,
                                     SettingsField::RampRise, SettingsField::RampFall};

// No default case, so a compiler that checks enum switches can warn when a new field is left out;
// the 0 after the switch is reached only by a value without a case.
int FieldLabelId(SettingsField field) {
    switch (field) {
    case SettingsField::P: return ids::kP;
    case SettingsField::I: return ids::kI;
    case SettingsField::D: return ids::kD;
    case SettingsField::Alpha: return ids::kAlpha;
    case SettingsField::MvHigh: return ids::kMvHigh;
    case SettingsField::MvLow: return ids::kMvLow;
    case SettingsField::RampRise: return ids::kRampRise;
    case SettingsField::RampFall: return ids::kRampFall;
    }
    return 0;
}

// These names are the widgets' object names, by which they can be looked up. The range label
// beside a field takes the same name plus "Range": "editP" gives "editPRange".
const char* FieldObjectName(SettingsField field) {
    switch (field) {
    case SettingsField::P: return "editP";
    case SettingsField::I: return "editI";
    case SettingsField::D: return "editD";
    case SettingsField::Alpha: return "editAlpha";
    case SettingsField::MvHigh: return "editMvHigh";
    case SettingsField::MvLow: return "editMvLow";
    case SettingsField::RampRise: return "editRampRise";
    case SettingsField::RampFall: return "editRampFall";
    }
    return "";
}

// Without focus the field is skipped by Tab and by the focusNextChild of the event filter, so
// Enter on a combo does not land on a field that cannot be edited.
QLineEdit* MakeReadOnly(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLabel* MakeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

// The controls must exist before RetranslateUi, which writes to them without null checks. It also
// fills the combos and loads the values from the store, so the page is complete when the
// constructor ends.
CSettingsDlg::CSettingsDlg(CPageHost& host, CControllerLine& line, QWidget* parent)
    : CPage(project::kPageSettings, host, parent), m_Line(line) {
    setObjectName(QStringLiteral("settingsPage"));
    BuildControls();
    RetranslateUi();
}

// Creates and connects the widgets but gives labels, buttons and combos no text; that is left to
// RetranslateUi, so that a change of language can run it again without rebuilding the page.
void CSettingsDlg::BuildControls() {
    // Controller settings: label, control, unit, range.
    m_ControlGroup = new QGroupBox(this);
    auto* grid = new QGridLayout(m_ControlGroup);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Takes the pointers by reference, so the members themselves are set. The label is placed last
    // because its row++ moves on to the next row; placing the combo after it would put the two on
    // different rows. A wide combo spans columns 1 to 3, where number fields have their edit, unit
    // and range.
    auto addCombo = [&](QLabel*& label, QComboBox*& combo, const char* name, bool wide) {
        label = MakeLabel(m_ControlGroup);
        combo = new QComboBox(m_ControlGroup);
        combo->setObjectName(QLatin1String(name));
        combo->installEventFilter(this);
        if (wide) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            grid->addWidget(combo, row, 1, 1, 3);
        } else {
            grid->addWidget(combo, row, 1);
        }
        grid->addWidget(label, row++, 0);
    };
    // `unit` may be null for a field without a unit, as for alpha; column 2 then stays empty and
    // the range text still lines up in column 3.
    auto addField = [&](SettingsField field, QLabel** unit) {
        const int i = Slot(field);
        m_FieldLabels[i] = MakeLabel(m_ControlGroup);
        m_Edits[i] = new CNumberEdit(m_ControlGroup);
        m_Edits[i]->setObjectName(QLatin1String(FieldObjectName(field)));
        m_Edits[i]->setMaxLength(10);
        m_Edits[i]->setAlignment(Qt::AlignRight);
        m_Ranges[i] = MakeLabel(m_ControlGroup);
        m_Ranges[i]->setObjectName(QLatin1String(FieldObjectName(field)) + QStringLiteral("Range"));
        grid->addWidget(m_FieldLabels[i], row, 0);
        grid->addWidget(m_Edits[i], row, 1);
        if (unit != nullptr) {
            *unit = MakeLabel(m_ControlGroup);
            grid->addWidget(*unit, row, 2);
        }
        // row++ belongs to the last widget of the row, as in addCombo. The connection below
        // captures `field` by value, because the parameter is gone by the time the signal arrives.
        grid->addWidget(m_Ranges[i], row++, 3);
        connect(m_Edits[i], &CNumberEdit::valueAccepted, this,
                [this, field](double value) { OnFieldAccepted(field, value); });
    };
    // The order of these calls sets both the rows and, as Qt chains focus in order of creation,
    // the Tab order. Input type gets row 0, P row 3, the ramp unit row 9 and the ramp fall row 11.
    addCombo(m_InputTypeLabel, m_InputType, "comboInputType", true);
    addCombo(m_TempUnitLabel, m_TempUnit, "comboTempUnit", false);
    addCombo(m_TimeUnitLabel, m_TimeUnit, "comboTimeUnit", false);
    addField(SettingsField::P, &m_PUnit);
    addField(SettingsField::I, &m_IUnit);
    addField(SettingsField::D, &m_DUnit);
    addField(SettingsField::Alpha, nullptr);
    addField(SettingsField::MvHigh, &m_MvHighUnit);
    addField(SettingsField::MvLow, &m_MvLowUnit);
    addCombo(m_RampUnitLabel, m_RampUnit, "comboRampUnit", false);
    addField(SettingsField::RampRise, &m_RiseUnit);
    addField(SettingsField::RampFall, &m_FallUnit);
    m_PUnit->setObjectName(QStringLiteral("unitP"));
    m_RiseUnit->setObjectName(QStringLiteral("unitRampRise"));
    m_FallUnit->setObjectName(QStringLiteral("unitRampFall"));
    // Column 4 and the row after the last one hold no widget and take up the spare space, so the
    // controls stay together at the top left. After the twelve calls above `row` is 12, one past
    // the ramp fall.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row, 1);

    // The settings the tool needs fixed, shown as they must be.
    m_FixedGroup = new QGroupBox(this);
    auto* fixed = new QGridLayout(m_FixedGroup);
    m_PidLabel = MakeLabel(m_FixedGroup);
    m_StLabel = MakeLabel(m_FixedGroup);
    m_EventLabel = MakeLabel(m_FixedGroup);
    m_Pid = MakeReadOnly(m_FixedGroup, "fixedPid");
    m_St = MakeReadOnly(m_FixedGroup, "fixedSt");
    m_Event = MakeReadOnly(m_FixedGroup, "fixedEvents");
    fixed->addWidget(m_PidLabel, 0, 0);
    fixed->addWidget(m_Pid, 0, 1);
    fixed->addWidget(m_StLabel, 1, 0);
    fixed->addWidget(m_St, 1, 1);
    fixed->addWidget(m_EventLabel, 2, 0);
    fixed->addWidget(m_Event, 2, 1);

    // The controller: its model, read and write.
    m_ControllerGroup = new QGroupBox(this);
    auto* controller = new QGridLayout(m_ControllerGroup);
    m_ModelLabel = MakeLabel(m_ControllerGroup);
    m_Model = MakeReadOnly(m_ControllerGroup, "modelField");
    m_Read = new QPushButton(m_ControllerGroup);
    m_Read->setObjectName(QStringLiteral("readButton"));
    m_Write = new QPushButton(m_ControllerGroup);
    m_Write->setObjectName(QStringLiteral("writeButton"));
    controller->addWidget(m_ModelLabel, 0, 0);
    controller->addWidget(m_Model, 0, 1, 1, 2);
    controller->addWidget(m_Read, 1, 1);
    controller->addWidget(m_Write, 1, 2);
    controller->setColumnStretch(1, 1);
    controller->setColumnStretch(2, 1);

    m_Explanation = new QLabel(this);
    m_Explanation->setObjectName(QStringLiteral("explanation"));
    m_Explanation->setWordWrap(true);
    m_Explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_Complete = new QPushButton(this);
    m_Complete->setObjectName(QStringLiteral("completeButton"));
    // Half as high again as a normal button: a hint of 24 pixels gives 36.
    m_Complete->setMinimumHeight(m_Complete->sizeHint().height() * 3 / 2);

    auto* right = new QVBoxLayout;
    right->addWidget(m_FixedGroup);
    right->addWidget(m_ControllerGroup);
    right->addWidget(m_Explanation);
    right->addStretch(1);
    right->addWidget(m_Complete);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(16, 16, 16, 16);
    page->setSpacing(16);
    page->addWidget(m_ControlGroup, 3);
    page->addLayout(right, 2);

    // currentIndexChanged also fires when code changes the index, not just on a user's choice.
    // Code that fills or selects these combos has to block their signals, or the handlers would
    // change the store.
    connect(m_InputType, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnInputTypeChanged);
    connect(m_TempUnit, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnTempUnitChanged);
    connect(m_TimeUnit, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnTimeUnitChanged);
    connect(m_RampUnit, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnRampUnitChanged);
    connect(m_Read, &QPushButton::clicked, this, &CSettingsDlg::OnRead);
    connect(m_Write, &QPushButton::clicked, this, &CSettingsDlg::OnWrite);
    connect(m_Complete, &QPushButton::clicked, this, &CSettingsDlg::OnComplete);
}

// Can be run repeatedly. Texts that depend on the settings (the units of P and the ramps, the
// range texts) are not set here directly but through RefreshControls at the end.
void CSettingsDlg::RetranslateUi() {
    SetTextFromResource(m_InputTypeLabel, ids::kInputType);
    SetTextFromResource(m_TempUnitLabel, ids::kTempUnit);
    SetTextFromResource(m_TimeUnitLabel, ids::kTimeUnit);
    SetTextFromResource(m_RampUnitLabel, ids::kRampUnit);
    for (SettingsField field : kFields) SetTextFromResource(m_FieldLabels[Slot(field)], FieldLabelId(field));
    for (QLabel* unit : {m_IUnit, m_DUnit}) SetTextFromResource(unit, ids::kSeconds);
    for (QLabel* unit : {m_MvHighUnit, m_MvLowUnit}) SetTextFromResource(unit, ids::kPercent);
    m_ControlGroup->setTitle(UiText(ids::kControlGroup));
    m_FixedGroup->setTitle(UiText(ids::kFixedGroup));
    m_ControllerGroup->setTitle(UiText(ids::kControllerGroup));
    SetTextFromResource(m_PidLabel, ids::kPidOnOff);
    SetTextFromResource(m_StLabel, ids::kSt);
    SetTextFromResource(m_EventLabel, ids::kEventInputs);
    SetTextFromResource(m_ModelLabel, ids::kModel);
    SetTextFromResource(m_Pid, ids::kFixedPid);
    SetTextFromResource(m_St, ids::kFixedSt);
    SetTextFromResource(m_Event, ids::kFixedEvents);
    SetTextFromResource(m_Read, ids::kRead);
    SetTextFromResource(m_Write, ids::kWrite);
    SetTextFromResource(m_Complete, ids::kComplete);
    m_Explanation->setText(UiText(ids::kExplanation1) + QStringLiteral("\n\n") + UiText(ids::kExplanation2) +
                           QStringLiteral("\n\n") + UiText(ids::kExplanation3));
    // Refilling clears the selections, so RefreshControls has to come after it to select the
    // stored codes again.
    FillComboTexts();
    RefreshControls();
}

void CSettingsDlg::FillComboTexts() {
    // clear() sets the index to -1 and the first item added sets it to 0. Unblocked, both steps
    // would reach the change handlers, and the second would offer them code 0 as if the user had
    // picked it.
    const QSignalBlocker b1(m_InputType), b2(m_TempUnit), b3(m_TimeUnit), b4(m_RampUnit);
    for (QComboBox* combo : {m_InputType, m_TempUnit, m_TimeUnit, m_RampUnit}) combo->clear();
    // Items are added in code order from the first text id, so the item at index n stands for code
    // n. The handlers and RefreshControls pass indexes and codes to each other without a table;
    // inserting or sorting items would break that.
    for (int code = 0; code < kInputTypeCount; ++code) AddComboItemFromResource(m_InputType, ids::kInputTypeFirst + code);
    for (int i = 0; i < 2; ++i) AddComboItemFromResource(m_TempUnit, ids::kTempUnitFirst + i);
    for (int i = 0; i < 2; ++i) AddComboItemFromResource(m_TimeUnit, ids::kTimeUnitFirst + i);
    for (int i = 0; i < 3; ++i) AddComboItemFromResource(m_RampUnit, ids::kRampUnitFirst + i);
}

void CSettingsDlg::RefreshControls() {
    const CSettingData& s = *GetSettingData();
    {
        const QSignalBlocker b1(m_InputType), b2(m_TempUnit), b3(m_TimeUnit), b4(m_RampUnit);
        // A code without a text (25, from a file) selects nothing.
        const int type = s.GetSensor_Type();
        m_InputType->setCurrentIndex(type >= 0 && type < kInputTypeCount ? type : -1);
        // The two-way units show any stored value other than 1 as the first item, while a ramp
        // unit outside 0 to 2 selects nothing: a stored 3 gives index -1. The store itself is left
        // as it is.
        m_TempUnit->setCurrentIndex(s.GetTemp_Unit() == 1 ? 1 : 0);
        m_TimeUnit->setCurrentIndex(s.GetID_TIME_UNIT() == 1 ? 1 : 0);
        const int rampUnit = static_cast<int>(s.GetSP_Ramp_Unit());
        m_RampUnit->setCurrentIndex(rampUnit >= 0 && rampUnit <= 2 ? rampUnit : -1);
    }
    // Decimals and limits depend on the stored input type and time unit, so they are set before
    // the values are put into the fields.
    ApplyFieldFormats();
    for (SettingsField field : kFields) m_Edits[Slot(field)]->SetValue(GetFieldValue(field));
    RefreshUnitTexts();
    m_Model->setText(QString::fromStdString(s.GetTC_Type()));
}

void CSettingsDlg::ApplyFieldFormats() {
    const CSettingData& s = *GetSettingData();
    for (SettingsField field : kFields) {
        const FieldFormat f = GetFieldFormat(field, s.GetSensor_Type(), s.GetID_TIME_UNIT());
        m_Edits[Slot(field)]->SetRange(f.decimals, f.min, f.max);
        SetTextFromResource(m_Ranges[Slot(field)], f.rangeTextId);
    }
}

// Separate from RefreshControls because a new ramp unit changes only these texts. The last
// argument of RampRateTextId picks the rise (false) or the fall (true).
void CSettingsDlg::RefreshUnitTexts() {
    const CSettingData& s = *GetSettingData();
    const int rampUnit = static_cast<int>(s.GetSP_Ramp_Unit());
    SetTextFromResource(m_PUnit, TempUnitTextId(s.GetTemp_Unit()));
    SetTextFromResource(m_RiseUnit, RampRateTextId(s.GetTemp_Unit(), rampUnit, false));
    SetTextFromResource(m_FallUnit, RampRateTextId(s.GetTemp_Unit(), rampUnit, true));
}

bool CSettingsDlg::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    if (CSet().SaveData(workFolder, prefix)) return true;
    DebugTrace("[ERROR] set.SaveData()");
    return false;
}

void CSettingsDlg::Activate(int) {
    RefreshControls();
    m_InputType->setFocus();
}

// The order matters: the settings are reset first, since the current run's result is then reset
// with the P, I, D and alpha just restored. The controls are refreshed once the store is finished.
void CSettingsDlg::OnNewProject() {
    CSettingData& s = *GetSettingData();
    CProjectData& p = *GetProjectData();
    s.ResetSettings();
    p.ResetCurrentRun();
    p.NowRun().ResetResult(s.GetP(), s.GetI(), s.GetD(), s.GetAlpha());
    s.ResetSimGraph();
    s.SetLogFile("");
    RefreshControls();
    RequestSwitch(project::kPageSettings);
    m_InputType->setFocus();
}

void CSettingsDlg::OnProjectOpened() {
    RefreshControls();
    RequestSwitch(project::kPageSettings);
}

// focusWidget() is the page's child that last had the focus. If that is a combo or a button the
// cast gives null and nothing happens; otherwise Validate() runs the check that leaving the field
// would have brought, and an accepted value reaches the store through OnFieldAccepted.
void CSettingsDlg::CommitPendingEdit() {
    if (auto* edit = qobject_cast<CNumberEdit*>(focusWidget())) edit->Validate();
}

// The project is marked modified only when the store took the value. On a refusal the field goes
// back to the stored value, so the screen does not show a number the store does not hold.
void CSettingsDlg::OnFieldAccepted(SettingsField field, double value) {
    if (StoreFieldValue(field, value)) {
        GetSettingData()->SetModified(true);
    } else {
        m_Edits[Slot(field)]->SetValue(GetFieldValue(field));   // the store keeps its value
    }
}

// The input type decides the decimals and limits of the number fields, so the whole page is
// refreshed. This does not lead back here, as RefreshControls blocks the combos' signals.
void CSettingsDlg::OnInputTypeChanged(int index) {
    if (ApplyInputTypeChange(index)) RefreshControls();
}

void CSettingsDlg::OnTempUnitChanged(int index) {
    if (ApplyTempUnitChange(index)) RefreshControls();
}

void CSettingsDlg::OnTimeUnitChanged(int index) {
    ApplyIdTimeUnitChange(index);
    RefreshControls();
}

void CSettingsDlg::OnRampUnitChanged(int index) {
    if (ApplyRampUnitChange(index)) RefreshUnitTexts();
}

void CSettingsDlg::OnRead() { RunControllerAction(true); }

void CSettingsDlg::OnWrite() { RunControllerAction(false); }

void CSettingsDlg::RunControllerAction(bool read) {
    // Reached again from the progress window's or a message box's event
    // loop: one action at a time.
    if (m_Busy || CProgressDlg::AnyRunning()) return;
    const CBusy busy(m_Busy);
    // Comes before the range check and the question, so that a value still being typed is part of
    // what is checked and written.
    CommitPendingEdit();
    shell::IShellUi& ui = Host().Ui();
    if (!read) {
        // Nothing out of range reaches the controller.
        const std::string bad = FirstUnwritableSetting();
        if (!bad.empty()) {
            DebugTrace("[ERROR]%s cannot be written.", bad.c_str());
            ui.ShowMessageBox(LoadString(ids::kUnwritable), MessageIcon::Warning, MessageButtons::Ok);
            return;
        }
    }
    // Anything but OK, including Cancel, ends here before the step has been started.
    if (ui.ShowMessageBox(LoadString(read ? ids::kAskRead : ids::kAskWrite), MessageIcon::Question,
                          MessageButtons::OkCancel) != project::kAnswerOk)
        return;
    // The step is told which action to do before the progress window opens, since the window then
    // drives that same step.
    if (read) {
        m_Step.BeginRead(m_Line);
    } else {
        m_Step.BeginWrite(m_Line);
    }
    const int shown = RunProgressWindow(read ? kProgressReadSettings : kProgressWriteSettings, m_Step, window());
    // Leaves before LastResult is read, so the controls stay as they are and no message is shown.
    if (shown == kProgressBusy) return;
    const tuning::SettingsActionResult& result = m_Step.LastResult();
    // Only a read without a message reloads the controls. After a write the fields already show
    // the store, from which the values came, so just the model is renewed.
    if (read && result.messageId == 0) {
        RefreshControls();
    } else {
        // A failed read leaves the controls; only the model is known afresh.
        m_Model->setText(QString::fromStdString(GetSettingData()->GetTC_Type()));
    }
    if (result.messageId != 0)
        ui.ShowMessageBox(LoadString(result.messageId), MessageIcon::Information, MessageButtons::Ok);
    (read ? m_Read : m_Write)->setFocus();
}

// Shares m_Busy with read and write, so it is ignored while one of them is running or asking. The
// page is left only when the step returns no message; otherwise the message is shown and the user
// stays here to correct the entry.
void CSettingsDlg::OnComplete() {
    if (m_Busy) return;
    const CBusy busy(m_Busy);
    CommitPendingEdit();
    const tuning::SettingsCompleteResult result = tuning::CompleteSettingsStep(Host().Gate());
    if (result.messageId != 0) {
        Host().Ui().ShowMessageBox(LoadString(result.messageId), MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    RequestSwitch(project::kPageLogging);
}

// Sees the keys of the four combos, on which addCombo installed it. Returning true ends the event:
// the combo does not get it and it does not travel on to the parent widgets. Other keys, such as
// the arrows, pass through.
bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == m_InputType || watched == m_TempUnit || watched == m_TimeUnit || watched == m_RampUnit)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();   // Enter on a combo only moves on
            return true;
        }
        if (key->key() == Qt::Key_Escape) return true;
    }
    return CPage::eventFilter(watched, event);
}

// Qt hands a key that a child ignores to its parent, so an Escape left over by a field arrives
// here. Accepting it stops it at the page instead of letting it reach the window around it.
void CSettingsDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CPage::keyPressEvent(event);
}

}  // namespace varnex::ui
