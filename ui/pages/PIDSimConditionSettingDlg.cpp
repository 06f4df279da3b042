/*
 * Edits a copy of the current run's conditions beside two read-only columns. The constructor takes
 * the copy and the unit settings, then Build creates and fills the fields, ties paired limits
 * together and last of all records the text each number field shows. While the dialog is open,
 * accepted values drive the partner limits, the product and the stable range columns. On OK,
 * accept() validates the number fields, and Entered() then builds the result, taking the opening
 * value wherever a text is still the recorded one.
 */
#include "ui/pages/PIDSimConditionSettingDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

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

constexpr int kLabelWidth = 150;
constexpr int kFieldWidth = 72;
constexpr int kRangeWidth = 150;
// Must equal the number of Row entries and the second dimension of m_Columns in the header, since
// loops over m_Columns run up to it.
constexpr int kRows = 13;

// Indexes the second dimension of m_Columns. The order is shared with the texts array in Build and
// with the row numbers ColumnEdit takes, so a new row has to be added in all of them at the same
// position.
enum Row {
    kRowMVUpper,
    kRowMVLower,
    kRowTimeUnit,
    kRowRampUp,
    kRowRampDown,
    kRowStepVal,
    kRowStepStart,
    kRowStepEnd,
    kRowStableRange,
    kRowEasySim,
    kRowPower,
    kRowFactor,
    kRowProduct,
};

// Without a focus policy these fields are skipped by Tab, which moves only through the inputs.
QLineEdit* ReadOnlyField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedWidth(kFieldWidth);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Sets the full range of the field. For the MV limits and the step times Build later replaces it
// with one that depends on the partner field.
CNumberEdit* NumberField(QWidget* parent, const char* name, const FieldRange& range) {
    auto* edit = new CNumberEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kFieldWidth);
    edit->setAlignment(Qt::AlignRight);
    edit->SetRange(range.decimals, range.min, range.max);
    return edit;
}

// A field's value as the conditions keep it: the value at opening while the
// field still shows its first text, so that a value the field cannot show
// exactly never counts as a change.
float FieldValue(const CNumberEdit* edit, const QString& firstText, float atOpening) {
    // If a stored 12.34 is shown as "12.3", the untouched field gives back 12.34 and not 12.3. The
    // test is on the text alone, so typing another value and then the first text again also counts
    // as unchanged.
    return edit->text() == firstText ? atOpening : edit->FloatValue();
}

}  // namespace

CPIDSimConditionSettingDlg::CPIDSimConditionSettingDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("simConditionSettings"));
    const CSettingData& s = *GetSettingData();
    // A copy, so it stays the reference for Entered() even if the store's run changes while the
    // dialog is open.
    m_AtOpening = GetProjectData()->NowRun().GetConditions();
    m_SensorType = s.GetSensor_Type();
    m_TempUnit = s.GetTemp_Unit();
    // A recorded run without rows has nothing to compare, so its column stays blank.
    m_RecordedShown = s.MemRun().GetCount() > 0;
    // Has to come last: Build reads the four members set above.
    Build();
}

void CPIDSimConditionSettingDlg::Build() {
    setWindowTitle(UiText(ids::kConditionTitle));
    const SimConditions& c = m_AtOpening;
    const auto range = [&](ConditionField f) { return ConditionRange(f, m_SensorType); };

    m_MVUpper = NumberField(this, "mvUpper", range(ConditionField::kMVUpperLimit));
    m_MVLower = NumberField(this, "mvLower", range(ConditionField::kMVLowerLimit));
    m_TimeUnit = new QComboBox(this);
    m_TimeUnit->setObjectName(QStringLiteral("timeUnit"));
    // Items go in by unit number, so the combo index is the SPRampTmUnit value itself and needs no
    // mapping in Entered().
    for (int unit = 0; unit <= 2; ++unit) ui::AddComboItemFromResource(m_TimeUnit, TimeUnitItemId(unit));
    m_RampUp = NumberField(this, "rampUp", range(ConditionField::kSPRampUpVal));
    m_RampDown = NumberField(this, "rampDown", range(ConditionField::kSPRampDownVal));
    m_StepVal = NumberField(this, "stepVal", range(ConditionField::kStepVal));
    m_StepStart = NumberField(this, "stepStart", range(ConditionField::kStepStartTime));
    m_StepEnd = NumberField(this, "stepEnd", range(ConditionField::kStepEndTime));
    m_StableRange = NumberField(this, "stableRange", range(ConditionField::kStableRange));
    m_EasySim = new QComboBox(this);
    m_EasySim->setObjectName(QStringLiteral("easySim"));
    // The "false" item comes first, which makes index 1 mean EasySim is on, both when filling the
    // combo and in Entered().
    ui::AddComboItemFromResource(m_EasySim, EasySimItemId(false));
    ui::AddComboItemFromResource(m_EasySim, EasySimItemId(true));
    m_Power = NumberField(this, "electricPower", range(ConditionField::kElectricPower));
    m_Factor = NumberField(this, "heatFactor", range(ConditionField::kHeatVolumeChg));
    m_Product = ReadOnlyField(this);
    m_Product->setObjectName(QStringLiteral("capacityTimesFactor"));
    for (QComboBox* combo : {m_TimeUnit, m_EasySim}) combo->setFixedWidth(kFieldWidth);

    // The values go in while each field still has its full range and before any signal is
    // connected, so the order of filling doesn't matter and no handler runs on half-filled fields.
    m_MVUpper->SetValue(c.MVUpperLimit);
    m_MVLower->SetValue(c.MVLowerLimit);
    // A stored unit outside 0..2 has no item, so the selection is left alone.
    if (c.SPRampTmUnit >= 0 && c.SPRampTmUnit <= 2) m_TimeUnit->setCurrentIndex(c.SPRampTmUnit);
    m_RampUp->SetValue(c.SPRampUpVal);
    m_RampDown->SetValue(c.SPRampDownVal);
    m_StepVal->SetValue(c.StepVal);
    m_StepStart->SetValue(c.StepStartTime);
    m_StepEnd->SetValue(c.StepEndTime);
    m_StableRange->SetValue(c.StableRange);
    m_EasySim->setCurrentIndex(c.EasySim ? 1 : 0);
    m_Power->SetValue(c.ElectricPower);
    m_Factor->SetValue(c.HeatVolumeChg);

    // Each partner bounds the other by its accepted value.
    const auto boundMV = [this] {
        // The full range is looked up again on each call, because only the end facing the partner
        // moves and the outer end must stay fixed. The lambda captures just `this`: the
        // connections keep copies that run after Build has returned, when a reference to the local
        // `range` would dangle.
        const FieldRange upper = ConditionRange(ConditionField::kMVUpperLimit, m_SensorType);
        const FieldRange lower = ConditionRange(ConditionField::kMVLowerLimit, m_SensorType);
        m_MVUpper->SetRange(upper.decimals, MVUpperLimitMin(m_MVLower->Value()), upper.max);
        m_MVLower->SetRange(lower.decimals, lower.min, MVLowerLimitMax(m_MVUpper->Value()));
    };
    // The same scheme for the step times, with fixed outer ends 0 and 99999: the end time caps the
    // start, and the start sets the floor for the end.
    const auto boundStep = [this] {
        m_StepStart->SetRange(0, 0.0, StepStartMax(m_StepEnd->Value()));
        m_StepEnd->SetRange(0, StepEndMin(m_StepStart->Value()), 99999.0);
    };
    // Both are called once by hand, since the values above were set before the connections existed
    // and have not bounded each other yet.
    boundMV();
    boundStep();
    connect(m_MVUpper, &CNumberEdit::valueAccepted, this, boundMV);
    connect(m_MVLower, &CNumberEdit::valueAccepted, this, boundMV);
    connect(m_StepStart, &CNumberEdit::valueAccepted, this, boundStep);
    connect(m_StepEnd, &CNumberEdit::valueAccepted, this, boundStep);
    connect(m_StableRange, &CNumberEdit::valueAccepted, this, [this] { ShowStableRangeInColumns(); });
    connect(m_Power, &CNumberEdit::valueAccepted, this, [this] { UpdateProduct(); });
    connect(m_Factor, &CNumberEdit::valueAccepted, this, [this] { UpdateProduct(); });
    connect(m_TimeUnit, &QComboBox::currentIndexChanged, this, [this] { UpdateRampLabels(); });

    // Read-only columns.
    const CSettingData& s = *GetSettingData();
    // A null entry marks the recorded column as not shown; the base column is filled in either
    // case.
    const SimConditions* runs[2] = {m_RecordedShown ? &s.MemRun().GetConditions() : nullptr,
                                    &s.BasRun().GetConditions()};
    for (int column = 0; column < 2; ++column) {
        // The fields are created even for a column that stays blank, because addRow places them in
        // the grid and ColumnEdit hands them out.
        for (int row = 0; row < kRows; ++row) m_Columns[column][row] = ReadOnlyField(this);
        if (runs[column] == nullptr) continue;
        const ConditionTexts t = ConditionTextsOf(*runs[column], m_SensorType);
        // The pointers refer to members of the local `t` and are used up within this pass of the
        // loop. Their order has to follow Row, or values would appear beside the wrong label.
        const std::string* texts[kRows] = {&t.mvUpper,   &t.mvLower,   &t.timeUnit,      &t.rampUp,
                                           &t.rampDown,  &t.stepVal,   &t.stepStart,     &t.stepEnd,
                                           &t.stableRange, &t.easySim, &t.electricPower, &t.heatFactor,
                                           &t.capacityTimesFactor};
        for (int row = 0; row < kRows; ++row) m_Columns[column][row]->setText(QString::fromStdString(*texts[row]));
    }

    // Layout: a head row, then the groups; every grid has the same columns.
    const auto newGrid = [] {
        // Each group has a grid of its own, so columns line up only because these minimum widths
        // and the fixed field widths are the same in all of them.
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setColumnMinimumWidth(0, kLabelWidth);
        grid->setColumnMinimumWidth(4, kRangeWidth);
        return grid;
    };
    auto* head = newGrid();
    const int headIds[4] = {ids::kColumnCurrent, ids::kColumnRecorded, ids::kColumnBase, ids::kSettingRange};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(UiText(headIds[i]), this);
        // The first three heads stand over fields and take their width; the fourth stands over the
        // range texts, whose column is wider.
        if (i < 3) {
            label->setFixedWidth(kFieldWidth);
            label->setAlignment(Qt::AlignCenter);
        }
        head->addWidget(label, 0, i + 1);
    }
    head->setContentsMargins(10, 0, 10, 0);

    // Both ramp labels start empty; UpdateRampLabels at the end of Build gives them their text,
    // which depends on the selected time unit.
    m_RampUpLabel = new QLabel(this);
    m_RampDownLabel = new QLabel(this);
    m_StableLabel = new QLabel(UiText(StableRangeLabelId(m_TempUnit)), this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    // Grid columns are label, current, recorded, base and range. `r` counts within the group while
    // `row` is the index into m_Columns: the ramp-up field is r = 1 in its group but row 3
    // overall. A rangeId of 0 leaves the range cell empty, as for the combos and the product.
    const auto addRow = [&](QGridLayout* grid, int r, QLabel* label, QWidget* current, int row, int rangeId) {
        grid->addWidget(label, r, 0);
        grid->addWidget(current, r, 1);
        grid->addWidget(m_Columns[0][row], r, 2);
        grid->addWidget(m_Columns[1][row], r, 3);
        if (rangeId != 0) grid->addWidget(new QLabel(UiText(rangeId), this), r, 4);
    };
    const auto label = [this](int id) { return new QLabel(UiText(id), this); };
    // A titleId of 0 makes a box without a title. The grid is returned so that the caller can add
    // rows to it.
    const auto group = [&](int titleId) {
        auto* box = new QGroupBox(titleId != 0 ? UiText(titleId) : QString(), this);
        auto* grid = newGrid();
        box->setLayout(grid);
        layout->addWidget(box);
        return grid;
    };
    QGridLayout* g = group(ids::kGroupMVLimit);
    // The range text is that of the full range; it does not follow the tighter bound the partner
    // field may set.
    addRow(g, 0, label(ids::kMVUpper), m_MVUpper, kRowMVUpper, range(ConditionField::kMVUpperLimit).labelId);
    addRow(g, 1, label(ids::kMVLower), m_MVLower, kRowMVLower, range(ConditionField::kMVLowerLimit).labelId);
    g = group(ids::kGroupSPRamp);
    addRow(g, 0, label(ids::kTimeUnit), m_TimeUnit, kRowTimeUnit, 0);
    addRow(g, 1, m_RampUpLabel, m_RampUp, kRowRampUp, range(ConditionField::kSPRampUpVal).labelId);
    addRow(g, 2, m_RampDownLabel, m_RampDown, kRowRampDown, range(ConditionField::kSPRampDownVal).labelId);
    g = group(ids::kGroupStep);
    addRow(g, 0, label(ids::kStepSize), m_StepVal, kRowStepVal, range(ConditionField::kStepVal).labelId);
    addRow(g, 1, label(ids::kStepStart), m_StepStart, kRowStepStart, range(ConditionField::kStepStartTime).labelId);
    addRow(g, 2, label(ids::kStepEnd), m_StepEnd, kRowStepEnd, range(ConditionField::kStepEndTime).labelId);
    g = group(0);
    addRow(g, 0, m_StableLabel, m_StableRange, kRowStableRange, range(ConditionField::kStableRange).labelId);
    addRow(g, 1, label(ids::kEasySim), m_EasySim, kRowEasySim, 0);
    g = group(ids::kGroupPower);
    addRow(g, 0, label(ids::kHeaterCapacity), m_Power, kRowPower, range(ConditionField::kElectricPower).labelId);
    addRow(g, 1, label(ids::kHeaterFactor), m_Factor, kRowFactor, range(ConditionField::kHeatVolumeChg).labelId);
    addRow(g, 2, label(ids::kCapacityTimesFactor), m_Product, kRowProduct, 0);

    const ui::DialogButtons buttons = ui::MakeOkCancelButtons(*this, ui::EnterKey::LeftToDialog);
    m_Ok = buttons.ok;
    m_Ok->setObjectName(QStringLiteral("ok"));
    layout->addLayout(buttons.row);

    // Taken only now, when the fields are filled and bounded. Recorded before the SetValue calls,
    // the texts would not match and Entered() would treat untouched fields as edited.
    for (const CNumberEdit* edit : {m_MVUpper, m_MVLower, m_RampUp, m_RampDown, m_StepVal, m_StepStart, m_StepEnd,
                                    m_StableRange, m_Power, m_Factor})
        m_FirstTexts.insert(edit, edit->text());
    UpdateRampLabels();
    UpdateProduct();
}

// Gives nullptr for a column outside 0..1 or a row outside 0..12, so callers can probe without
// checking first.
QLineEdit* CPIDSimConditionSettingDlg::ColumnEdit(int column, int row) const {
    if (column < 0 || column > 1 || row < 0 || row >= kRows) return nullptr;
    return m_Columns[column][row];
}

void CPIDSimConditionSettingDlg::UpdateRampLabels() {
    // With nothing selected the index is -1, and the unit from opening decides the label instead.
    const int unit = m_TimeUnit->currentIndex() < 0 ? m_AtOpening.SPRampTmUnit : m_TimeUnit->currentIndex();
    m_RampUpLabel->setText(UiText(RampLabelId(true, m_TempUnit, unit)));
    m_RampDownLabel->setText(UiText(RampLabelId(false, m_TempUnit, unit)));
}

void CPIDSimConditionSettingDlg::UpdateProduct() {
    // The capacity is read as a whole number, the way Entered() reads it, so the product shown
    // agrees with the value handed on.
    m_Product->setText(QString::fromStdString(CapacityTimesFactorText(m_Power->IntValue(), m_Factor->Value())));
}

void CPIDSimConditionSettingDlg::ShowStableRangeInColumns() {
    for (int column = 0; column < 2; ++column) {
        // A recorded column that is not shown must stay blank in this row too.
        if (column == 0 && !m_RecordedShown) continue;
        // Changes the display only; the conditions of the recorded and base runs are not written
        // here.
        m_Columns[column][kRowStableRange]->setText(m_StableRange->text());
    }
}

SimConditions CPIDSimConditionSettingDlg::Entered() const {
    const SimConditions& o = m_AtOpening;
    const auto value = [this](const CNumberEdit* edit, float atOpening) {
        return FieldValue(edit, m_FirstTexts.value(edit), atOpening);
    };
    // Starting from the copy means that whatever the fields don't cover keeps its opening value.
    SimConditions c = o;
    c.MVUpperLimit = value(m_MVUpper, o.MVUpperLimit);
    c.MVLowerLimit = value(m_MVLower, o.MVLowerLimit);
    // An index of -1 means no selection, and the opening unit is kept.
    if (m_TimeUnit->currentIndex() >= 0) c.SPRampTmUnit = m_TimeUnit->currentIndex();
    c.SPRampUpVal = value(m_RampUp, o.SPRampUpVal);
    c.SPRampDownVal = value(m_RampDown, o.SPRampDownVal);
    c.StepVal = value(m_StepVal, o.StepVal);
    c.StepStartTime = value(m_StepStart, o.StepStartTime);
    c.StepEndTime = value(m_StepEnd, o.StepEndTime);
    c.StableRange = value(m_StableRange, o.StableRange);
    if (m_EasySim->currentIndex() >= 0) c.EasySim = m_EasySim->currentIndex() == 1;
    // Handled apart from the helper, which goes through float: the capacity is read with IntValue,
    // but the rule about the unchanged first text is the same.
    c.ElectricPower = m_Power->text() == m_FirstTexts.value(m_Power) ? o.ElectricPower : m_Power->IntValue();
    c.HeatVolumeChg = value(m_Factor, o.HeatVolumeChg);
    return c;
}

// Closes the dialog even when an entry was refused, because the field then holds its last accepted
// text again.
void CPIDSimConditionSettingDlg::accept() {
    // The upper MV limit first: the lower one's bound follows its accepted value.
    for (CNumberEdit* edit : {m_MVUpper, m_MVLower, m_RampUp, m_RampDown, m_StepVal, m_StepStart, m_StepEnd,
                              m_StableRange, m_Power, m_Factor})
        edit->Validate();
    // Comes after the checks, so that a caller reading Entered() once the dialog has ended gets
    // accepted values.
    QDialog::accept();
}

}  // namespace varnex::pages
