// The simulation page: its controls, their texts and places, and how values
// typed or dragged on the page reach the current run. The work it starts
// (runs, record, AT, dialogs, writing) is in PIDSimulationActions.cpp.

#include "ui/pages/PIDSimulationDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "files/project/TabDlg.h"
#include "simulation/Figures.h"
#include "store/Store.h"
#include "store/ValueTable.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/SimPageLayout.h"
#include "ui/pages/SimText.h"
#include "ui/pages/SimTrendCharts.h"
#include "ui/shell/MessageArea.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/UiText.h"

namespace varnex::pages {

using ui::CNumberEdit;
using ui::UiText;

namespace {

constexpr int kMessageLines = 100;
constexpr SimSlider kSliders[4] = {SimSlider::kP, SimSlider::kI, SimSlider::kD, SimSlider::kAlpha};

// The enumerator's value is the index into the four-entry arrays here (names, label ids, values),
// which all list P, I, D, alpha in that order. The digits arrays have three entries and no place
// for alpha, so a caller must test for kAlpha before indexing them.
int Slot(SimSlider s) { return static_cast<int>(s); }

QLineEdit* ReadOnlyField(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    // Without focus the field is skipped by Tab and by the focusNextChild call that Enter
    // triggers, so the keyboard moves between controls the user can change.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A width of zero in the layout means "not shown at this size". Visibility is set on each call, so
// a control hidden by other code comes back at the next resize if its rectangle has a width.
void Place(QWidget* w, const PageRect& r) {
    if (w == nullptr) return;
    w->setGeometry(r.x, r.y, r.width, r.height);
    w->setVisible(r.width > 0);
}

// The zoom buttons' pictures: a magnifier with a plus (enter) or minus (leave).
QIcon ZoomIcon(bool enter) {
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(2, 2, 11, 11));
    p.drawLine(QPointF(12, 12), QPointF(18, 18));
    // The lens spans 2 to 13, so its centre is 7.5 in both directions. This bar is drawn for both
    // pictures; the upright one through the same centre turns the minus into a plus.
    p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
    if (enter) p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
    return QIcon(pixmap);
}

// The set-point range of the SP fields for the controller's input type.
SetPointLimits SpLimits() {
    const CSettingData& s = *GetSettingData();
    if (const auto limits = GetSetPointLimits(s.GetSensor_Type(), s.GetTemp_Unit())) return *limits;
    // Used when GetSetPointLimits has no limits for this input type. The raw bounds of a decimal
    // type are in tenths: a raw high of 4000 becomes 400.0 for such a type and stays 4000 for the
    // others. The divisor is a double so that no tenth is cut off.
    const SetPointLimits raw = TargetSPBounds(s.GetSensor_Type(), s.GetTemp_Unit());
    const double m = IsDecimalType(s.GetSensor_Type()) ? 10.0 : 1.0;
    return {raw.low / m, raw.high / m};
}

}  // namespace

namespace {

// With the files deferred, a finished run leaves them pending in the step. RequestRun then starts
// the timer, and SavePendingRunFiles writes them when it fires or when the page is left.
tuning::SimulationOptions PageOptions() {
    tuning::SimulationOptions options;
    options.deferRunFiles = true;   // figures first, files when the page is quiet
    return options;
}

}  // namespace

// Build must come before SetTexts, which writes into the labels and buttons Build creates. The
// values in the columns are not filled here; that waits for Activate.
CPIDSimulationDlg::CPIDSimulationDlg(ui::CPageHost& host, CControllerLine& line, QWidget* parent)
    : CPage(project::kPageSimulation, host, parent), m_Step(PageOptions()), m_Line(line) {
    setObjectName(QStringLiteral("simulationPage"));
    m_RunFilesTimer = new QTimer(this);
    // One quiet period gives one save. Starting a timer that is already running begins its
    // interval again, so several runs in quick succession end in a single write after the last of
    // them.
    m_RunFilesTimer->setSingleShot(true);
    m_RunFilesTimer->setInterval(kRunFilesDelayMs);
    connect(m_RunFilesTimer, &QTimer::timeout, this, &CPIDSimulationDlg::SavePendingRunFiles);
    Build();
    SetTexts();
}

CPIDSimulationDlg::~CPIDSimulationDlg() = default;

// The widgets get the page as their parent, so Qt deletes them with it. The order of creation is
// also Qt's default tab order, so moving a block here changes where Tab and Enter lead. Signals
// are connected while the controls are still empty; the first values are set at the end, through
// ShowSliders, which blocks the slider signals.
void CPIDSimulationDlg::Build() {
    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog an auto-default button can be clicked by an Enter pressed in another
        // control. On this page Enter belongs to the number fields.
        b->setAutoDefault(false);
        return b;
    };
    m_Graph = button("graphSettings");
    m_Condition = button("conditionSettings");
    m_Write = button("writeSettings");
    m_Record = button("record");
    m_At = button("at");
    m_Zoom = new QToolButton(this);
    m_Zoom->setObjectName(QStringLiteral("zoom"));
    m_Zoom->setAutoRaise(true);
    m_Messages = new ui::CMessageArea(kMessageLines, this);
    m_Messages->setObjectName(QStringLiteral("messages"));

    m_PvView = new ui::CTrendView(this);
    m_PvView->setObjectName(QStringLiteral("pvChart"));
    m_PvView->Chart() = ui::CTrendChart(0, 0, 0, true, 0);
    m_MvView = new ui::CTrendView(this);
    m_MvView->setObjectName(QStringLiteral("mvChart"));
    m_MvView->Chart() = ui::CTrendChart(0, 0, 0, false, 0);

    for (QLabel*& head : m_ColumnHeads) {
        head = new QLabel(this);
        head->setAlignment(Qt::AlignCenter);
    }
    m_WaveformLabel = new QLabel(this);
    m_RecordedCheck = new QCheckBox(this);
    m_RecordedCheck->setObjectName(QStringLiteral("showRecorded"));
    m_BaseCheck = new QCheckBox(this);
    m_BaseCheck->setObjectName(QStringLiteral("showBase"));
    for (QLabel*& label : m_RowLabels) label = new QLabel(this);
    for (int row = 0; row < kSimResultRows; ++row) {
        for (int column = 0; column < kSimColumns; ++column) {
            // The rows before kSP0 (settling time, MV total, overshoot) are results of a run and
            // cannot be typed. CurrentEdit, ShowColumn and the clearing in Activate rely on this
            // same split, so a change to it must be made in all four places.
            const bool editable = column == kCurrent && row >= kSP0;
            if (editable) {
                auto* edit = new CNumberEdit(this);
                edit->setAlignment(Qt::AlignRight);
                m_Results[row][column] = edit;
                connect(edit, &CNumberEdit::valueAccepted, this, [this, row](double v) { OnResultAccepted(row, v); });
            } else {
                m_Results[row][column] = ReadOnlyField(this);
            }
        }
    }
    CurrentEdit(kSP0)->setObjectName(QStringLiteral("sp0"));
    CurrentEdit(kSP1)->setObjectName(QStringLiteral("sp1"));
    CurrentEdit(kChgSPTime)->setObjectName(QStringLiteral("chgSpTime"));
    // The first argument of SetRange is the number of decimals, so this field takes whole numbers
    // from 0 to 60000. The ranges of the two SP fields depend on the settings and are set in
    // ShowColumns.
    CurrentEdit(kChgSPTime)->SetRange(0, 0.0, 60000.0);

    static const char* const kNames[4] = {"p", "i", "d", "alpha"};
    for (SimSlider kind : kSliders) {
        const int k = Slot(kind);
        m_SliderNames[k] = new QLabel(this);
        m_LeftEnds[k] = new QLabel(this);
        m_LeftEnds[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_RightEnds[k] = new QLabel(this);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromLatin1(kNames[k]) + QStringLiteral("Slider"));
        m_Sliders[k] = slider;
        connect(slider, &QSlider::valueChanged, this, [this, kind](int p) { OnSliderValue(kind, p); });
        // Clearing the flag at each press lets OnSliderReleased tell a drag from a mere click on
        // the handle, which needs no new run.
        connect(slider, &QSlider::sliderPressed, this, [this, k] { m_SliderMoved[static_cast<size_t>(k)] = false; });
        connect(slider, &QSlider::sliderReleased, this, [this, kind] { OnSliderReleased(kind); });
        auto* edit = new CNumberEdit(this);
        edit->setObjectName(QString::fromLatin1(kNames[k]));
        edit->setAlignment(Qt::AlignRight);
        m_Pid[k][kCurrent] = edit;
        if (kind == SimSlider::kAlpha) {
            // Alpha has a fixed scale and therefore no digits field. The other three fields get
            // their limits in ShowSliders, since those change with the digits.
            edit->SetRange(2, 0.0, 1.0);
            connect(edit, &CNumberEdit::valueAccepted, this, [this](double v) { OnAlphaAccepted(v); });
        } else {
            connect(edit, &CNumberEdit::valueAccepted, this, [this, kind](double v) { OnPidAccepted(kind, v); });
            auto* range = new CNumberEdit(this);
            range->setObjectName(QString::fromLatin1(kNames[k]) + QStringLiteral("Range"));
            range->setAlignment(Qt::AlignRight);
            // This field holds a number of digits, not the upper end of the slider; ShowSliders
            // passes it to ScaleOf to get the scale. It takes no decimals, so the cast to int
            // below loses nothing.
            range->SetRange(0, 0.0, kMaxRangeDigits);
            m_Ranges[k] = range;
            connect(range, &CNumberEdit::valueAccepted, this,
                    [this, kind](double v) { OnRangeAccepted(kind, static_cast<int>(v)); });
        }
        m_Pid[k][kRecorded] = ReadOnlyField(this);
        m_Pid[k][kBase] = ReadOnlyField(this);
    }
    m_DCheck = new QCheckBox(this);
    m_DCheck->setObjectName(QStringLiteral("dShown"));
    m_AlphaCheck = new QCheckBox(this);
    m_AlphaCheck->setObjectName(QStringLiteral("alphaShown"));

    connect(m_Graph, &QPushButton::clicked, this, &CPIDSimulationDlg::OnGraphSettings);
    connect(m_Condition, &QPushButton::clicked, this, &CPIDSimulationDlg::OnConditionSettings);
    connect(m_Write, &QPushButton::clicked, this, &CPIDSimulationDlg::OnWriteSettings);
    connect(m_Record, &QPushButton::clicked, this, &CPIDSimulationDlg::OnRecord);
    connect(m_At, &QPushButton::clicked, this, &CPIDSimulationDlg::OnAt);
    connect(m_Zoom, &QToolButton::clicked, this, [this] { SetZoomMode(!m_Zooming); });
    // A window dragged on the PV chart arrives in OnZoomWindow, which first leaves zoom mode and
    // then opens the enlarged view if the window is not empty.
    connect(m_PvView, &ui::CTrendView::dataWindowSelected, this, &CPIDSimulationDlg::OnZoomWindow);
    connect(m_RecordedCheck, &QCheckBox::toggled, this, [this] { RedrawCharts(); });
    connect(m_BaseCheck, &QCheckBox::toggled, this, [this] { RedrawCharts(); });
    connect(m_DCheck, &QCheckBox::toggled, this, &CPIDSimulationDlg::OnDCheck);
    connect(m_AlphaCheck, &QCheckBox::toggled, this, &CPIDSimulationDlg::OnAlphaCheck);
    // Enter in a field of the page checks it and moves on to the next control.
    for (CNumberEdit* edit : findChildren<CNumberEdit*>()) edit->installEventFilter(this);
    // Gives the zoom button its first icon and tool tip and the PV chart its first cursor, all
    // from the one place that also changes them later.
    SetZoomMode(false);
    ShowSliders(m_Step.Sliders());   // the columns are filled when the page is shown
    PlaceControls();
}

// Returns null for the result rows: their cells are plain QLineEdits, for which the cast to
// CNumberEdit would be wrong.
CNumberEdit* CPIDSimulationDlg::CurrentEdit(int row) const {
    return row >= kSP0 && row < kSimResultRows ? static_cast<CNumberEdit*>(m_Results[row][kCurrent]) : nullptr;
}

CNumberEdit* CPIDSimulationDlg::CurrentPidEdit(SimSlider slider) const {
    return static_cast<CNumberEdit*>(m_Pid[Slot(slider)][kCurrent]);
}

// Null for alpha, which has no digits field; callers must check for it.
CNumberEdit* CPIDSimulationDlg::RangeEdit(SimSlider slider) const {
    return slider == SimSlider::kAlpha ? nullptr : m_Ranges[Slot(slider)];
}

bool CPIDSimulationDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* edit = qobject_cast<CNumberEdit*>(watched);
        if (edit != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Validate can accept the value and so start a whole run, with the progress window's
            // own event loop, before it returns. The guarded pointer becomes null if the field is
            // destroyed meanwhile.
            const QPointer<CNumberEdit> guard(edit);
            edit->Validate();
            // RequestRun gives the focus back to the field it was in, so after an accepted value
            // the move to the next control still happens. If the focus has gone elsewhere, it is
            // left there.
            if (guard && guard->hasFocus()) focusNextChild();
            // The key is consumed, so the field does not handle the same Enter a second time.
            return true;
        }
    }
    return CPage::eventFilter(watched, event);
}

// --------------------------------------------------------------- layout

void CPIDSimulationDlg::resizeEvent(QResizeEvent* event) {
    CPage::resizeEvent(event);
    PlaceControls();
}

// Positions depend on the page's size alone, so this can be called at any time after the controls
// exist. Build calls it once for the first layout and resizeEvent after each change of size.
void CPIDSimulationDlg::PlaceControls() {
    const SimPageRects r = LayoutSimPage(width(), height());
    Place(m_Graph, r.graphButton);
    Place(m_Condition, r.conditionButton);
    Place(m_Write, r.writeButton);
    Place(m_Messages, r.messages);
    Place(m_Zoom, r.zoomButton);
    Place(m_ColumnHeads[0], r.columnHeads[0]);
    // The recorded column has no head label: the record button stands in its place. That is why
    // the second label goes to the third head rectangle.
    Place(m_Record, r.columnHeads[1]);
    Place(m_ColumnHeads[1], r.columnHeads[2]);
    Place(m_WaveformLabel, r.waveformLabel);
    Place(m_RecordedCheck, r.recordedCheck);
    Place(m_BaseCheck, r.baseCheck);
    for (int row = 0; row < kSimResultRows; ++row) {
        Place(m_RowLabels[row], r.rowLabels[row]);
        for (int column = 0; column < kSimColumns; ++column) Place(m_Results[row][column], r.results[row][column]);
    }
    for (SimSlider kind : kSliders) {
        const int k = Slot(kind);
        const SimSliderRowRects& s = r.sliders[k];
        Place(m_SliderNames[k], s.name);
        Place(m_LeftEnds[k], s.leftEnd);
        Place(m_Sliders[k], s.slider);
        if (kind != SimSlider::kAlpha) Place(m_Ranges[k], s.rangeEdit);
        Place(m_RightEnds[k], s.rightEnd);
        for (int column = 0; column < kSimColumns; ++column) Place(m_Pid[k][column], s.columns[column]);
    }
    Place(m_At, r.atButton);
    Place(m_DCheck, r.dCheck);
    Place(m_AlphaCheck, r.alphaCheck);
    Place(m_PvView, r.pvFrame);
    Place(m_MvView, r.mvFrame);
}

// ---------------------------------------------------------------- texts

void CPIDSimulationDlg::RetranslateUi() {
    SetTexts();
    RedrawCharts();
}

void CPIDSimulationDlg::SetTexts() {
    const CSettingData& s = *GetSettingData();
    const bool idDecimal = s.GetID_TIME_UNIT() != 0;
    const SimPageLabelIds labels =
        LabelIdsFor(s.GetTemp_Unit(), GetProjectData()->NowRun().GetConditions().ElectricPower != 0);
    ui::SetTextFromResource(m_Record, ids::kRecord);
    ui::SetTextFromResource(m_Graph, ids::kGraphSettings);
    ui::SetTextFromResource(m_Condition, ids::kConditionSettings);
    ui::SetTextFromResource(m_Write, ids::kWriteSettings);
    ui::SetTextFromResource(m_At, ids::kAt);
    ui::SetTextFromResource(m_ColumnHeads[0], ids::kColumnCurrent);
    ui::SetTextFromResource(m_ColumnHeads[1], ids::kColumnBase);
    ui::SetTextFromResource(m_WaveformLabel, ids::kWaveform);
    // Must stay in the order of the result rows, the same order as the pointer table in
    // ShowColumn; otherwise values would stand beside the wrong labels.
    const int rowIds[kSimResultRows] = {ids::kSettlingTime, labels.mvTotal, labels.overshoot,
                                        labels.startSp,    labels.sp,       ids::kSPChangeTime};
    for (int row = 0; row < kSimResultRows; ++row) ui::SetTextFromResource(m_RowLabels[row], rowIds[row]);
    const int nameIds[4] = {ids::kLabelP, ids::kLabelI, ids::kLabelD, ids::kLabelAlpha};
    for (SimSlider kind : kSliders) {
        const int k = Slot(kind);
        ui::SetTextFromResource(m_SliderNames[k], nameIds[k]);
        const SliderEndLabelIds ends = EndLabelIdsOf(kind, idDecimal);
        ui::SetTextFromResource(m_LeftEnds[k], ends.left);
        ui::SetTextFromResource(m_RightEnds[k], ends.right);
    }
    // The tool tip follows the mode, as in SetZoomMode, so a change of language during zooming
    // keeps the text for leaving it.
    m_Zoom->setToolTip(UiText(m_Zooming ? ids::kZoomOut : ids::kZoomIn));
}

void CPIDSimulationDlg::ApplyMessages(const tuning::MessageChange& change) {
    // Removal comes first, so a message named in both lists loses its old line and comes back at
    // the end. The other order would remove the line just added.
    for (int id : change.remove) m_Messages->RemoveLine(UiText(id));
    for (int id : change.append) m_Messages->AppendLine(UiText(id));
}

void CPIDSimulationDlg::SetWriteEnabled(bool enabled) { m_Write->setEnabled(enabled); }

// The icon shows what the next click will do, not the present state: a plus while zooming is off,
// a minus while it is on. The rubber band is enabled only in this mode, so a drag on the chart
// selects nothing otherwise.
void CPIDSimulationDlg::SetZoomMode(bool on) {
    m_Zooming = on;
    m_Zoom->setIcon(ZoomIcon(!on));
    m_Zoom->setToolTip(UiText(on ? ids::kZoomOut : ids::kZoomIn));
    m_PvView->SetRubberBandEnabled(on);
    m_PvView->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

// -------------------------------------------------------------- columns

void CPIDSimulationDlg::ShowColumn(int column, const tuning::RunColumn& t) {
    // One pointer per row, in row order, so that a single loop can fill any of the three columns.
    // The current column's number fields receive the text as their accepted one; the read-only
    // cells are plain line edits and just show it.
    const std::string* results[kSimResultRows] = {&t.settling, &t.mvTotal, &t.overshoot, &t.sp0, &t.sp1, &t.chgSpTime};
    for (int row = 0; row < kSimResultRows; ++row) {
        const QString text = QString::fromStdString(*results[row]);
        if (column == kCurrent && row >= kSP0)
            CurrentEdit(row)->SetAcceptedText(text);
        else
            m_Results[row][column]->setText(text);
    }
    const std::string* pid[4] = {&t.p, &t.i, &t.d, &t.alpha};
    for (SimSlider kind : kSliders) {
        const int k = Slot(kind);
        const QString text = QString::fromStdString(*pid[k]);
        if (column == kCurrent)
            CurrentPidEdit(kind)->SetAcceptedText(text);
        else
            m_Pid[k][column]->setText(text);
    }
}

// Refreshes everything that depends on the store: the three columns, the SP limits, the sliders
// and the labels. ShowCurrentValues is the smaller version for an edit, which leaves the recorded
// and base columns alone.
void CPIDSimulationDlg::ShowColumns(const tuning::ColumnsView& view) {
    ShowColumn(kCurrent, view.current);
    // A recorded column that is not to be shown is overwritten with a default one, so that figures
    // from an earlier state do not stay on the page.
    ShowColumn(kRecorded, view.recordedShown ? view.recorded : tuning::RunColumn{});
    ShowColumn(kBase, view.base);
    // Read anew each time because the input type and temperature unit can differ from those of the
    // last showing.
    const SetPointLimits sp = SpLimits();
    CurrentEdit(kSP0)->SetRange(1, sp.low, sp.high);
    CurrentEdit(kSP1)->SetRange(1, sp.low, sp.high);
    ShowSliders(view.sliders);
    SetTexts();
}

void CPIDSimulationDlg::ShowSliders(const tuning::SliderState& st) {
    const int unit = GetSettingData()->GetID_TIME_UNIT();
    const SimResult& r = GetProjectData()->NowRun().GetResult();
    const int digits[3] = {st.pDigits, st.iDigits, st.dDigits};
    const double values[4] = {r.SimP, r.SimI, r.SimD, r.Alpha};
    for (SimSlider kind : kSliders) {
        const int k = Slot(kind);
        // Alpha's scale does not use digits; the 0 only fills the argument and avoids reading past
        // the three entries.
        const SliderScale scale = ScaleOf(kind, kind == SimSlider::kAlpha ? 0 : digits[k], unit);
        QSlider* slider = m_Sliders[k];
        // Both setRange, which pulls the position into the new range, and setValue can emit
        // valueChanged. Unblocked, that would reach OnSliderValue, write the rounded position back
        // into the current run through EditCurrent, come back here, and start a run as the slider
        // is not held.
        const QSignalBlocker block(slider);
        // The range has to be set before the value: a QSlider clamps a new position to the range
        // it has at that moment. With an old maximum of 100, a position of 500 would end at 100.
        slider->setRange(scale.minPosition, scale.maxPosition);
        slider->setPageStep(scale.pageStep);
        slider->setSingleStep(1);
        slider->setValue(PositionOfValue(scale, values[k]));
        if (kind == SimSlider::kAlpha) continue;
        m_Ranges[k]->SetValue(digits[k]);
        const double min = kind == SimSlider::kP ? 0.1 : 0.0;
        CurrentPidEdit(kind)->SetRange(scale.decimals, min, MaxValueOf(scale));
    }
    // RequestRun disables all four sliders for the length of a run. These lines are what enables
    // them again, through the ShowColumns call after it.
    for (SimSlider kind : {SimSlider::kP, SimSlider::kI}) m_Sliders[Slot(kind)]->setEnabled(true);
    // While D is linked it follows I, so its slider, digits field and value field are all closed
    // to the user.
    const bool dFree = !st.dLinked;
    m_Sliders[Slot(SimSlider::kD)]->setEnabled(dFree);
    m_Ranges[Slot(SimSlider::kD)]->setEnabled(dFree);
    CurrentPidEdit(SimSlider::kD)->setEnabled(dFree);
    m_Sliders[Slot(SimSlider::kAlpha)]->setEnabled(st.alphaEnabled);
    // The alpha field becomes read-only, not disabled as D's is, so it can still take the focus.
    CurrentPidEdit(SimSlider::kAlpha)->setReadOnly(!st.alphaEnabled);
    {
        // Without the blockers setChecked would come back as a user's click: OnDCheck and
        // OnAlphaCheck would mark the project as modified, and clearing D's box could even start a
        // run.
        const QSignalBlocker blockD(m_DCheck);
        const QSignalBlocker blockAlpha(m_AlphaCheck);
        m_DCheck->setChecked(dFree);
        m_AlphaCheck->setChecked(st.alphaEnabled);
    }
}

// The curves come from the store's runs, not from the texts on the page; the two check boxes
// decide whether the recorded and base runs are drawn too. Both charts are filled first, and the
// views are told afterwards.
void CPIDSimulationDlg::RedrawCharts() {
    const SimChartRuns runs = StoreChartRuns(m_RecordedCheck->isChecked(), m_BaseCheck->isChecked());
    FillPvChart(m_PvView->Chart(), runs);
    FillMvChart(m_MvView->Chart(), runs);
    m_PvView->ChartChanged();
    m_MvView->ChartChanged();
}

// ---------------------------------------------------------------- values

namespace {

tuning::CurrentField FieldOf(SimSlider slider) {
    switch (slider) {
    case SimSlider::kP: return tuning::CurrentField::kP;
    case SimSlider::kI: return tuning::CurrentField::kI;
    case SimSlider::kD: return tuning::CurrentField::kD;
    case SimSlider::kAlpha: break;
    }
    return tuning::CurrentField::kAlpha;
}

tuning::Slider StepSlider(SimSlider slider) {
    return slider == SimSlider::kP ? tuning::Slider::kP : slider == SimSlider::kI ? tuning::Slider::kI
                                                                                 : tuning::Slider::kD;
}

}  // namespace

void CPIDSimulationDlg::ShowCurrentValues() {
    const CSettingData& s = *GetSettingData();
    ShowColumn(kCurrent, tuning::ColumnOf(GetProjectData()->NowRun().GetResult(), s.GetID_TIME_UNIT()));
    ShowSliders(m_Step.Sliders());
}

// The one way by which typed and dragged values reach the current run. It starts no run itself:
// the callers for typed values do so when this returns true, and a slider waits until it is let
// go.
bool CPIDSimulationDlg::EditCurrent(tuning::CurrentField field, double value) {
    const tuning::EditResult e = m_Step.EditCurrent(field, value);
    // The column shows what the current run holds: the accepted value, a
    // linked D that followed I, or the last value again when refused.
    ShowCurrentValues();
    return e.accepted;
}

void CPIDSimulationDlg::OnPidAccepted(SimSlider slider, double value) {
    if (EditCurrent(FieldOf(slider), value)) RequestRun();
}

void CPIDSimulationDlg::OnRangeAccepted(SimSlider slider, int digits) {
    if (!m_Step.SetRangeDigits(StepSlider(slider), digits)) {
        // Refused digits: showing the step's state again puts the former number back into the
        // field.
        ShowSliders(m_Step.Sliders());
        return;
    }
    GetSettingData()->SetModified(true);
    ShowCurrentValues();
    RequestRun();
}

void CPIDSimulationDlg::OnAlphaAccepted(double value) {
    if (EditCurrent(tuning::CurrentField::kAlpha, value)) RequestRun();
}

void CPIDSimulationDlg::OnResultAccepted(int row, double value) {
    // Any row other than the two SP rows is taken as the change time. That holds because Build
    // connects just the three editable rows to this method.
    const tuning::CurrentField field = row == kSP0   ? tuning::CurrentField::kSP0
                                       : row == kSP1 ? tuning::CurrentField::kSP1
                                                     : tuning::CurrentField::kChgSPTime;
    if (EditCurrent(field, value)) RequestRun();
}

// During a drag each step changes the current run's value, so the field and a linked D follow the
// handle, but the simulation waits for the release. The position is turned into a value with the
// same scale that ShowSliders gave the slider, built from the same digits and time unit.
void CPIDSimulationDlg::OnSliderValue(SimSlider slider, int position) {
    const tuning::SliderState st = m_Step.Sliders();
    const int digits[3] = {st.pDigits, st.iDigits, st.dDigits};
    const SliderScale scale =
        ScaleOf(slider, slider == SimSlider::kAlpha ? 0 : digits[Slot(slider)], GetSettingData()->GetID_TIME_UNIT());
    EditCurrent(FieldOf(slider), ValueAtPosition(scale, position));
    // Keyboard, page steps and the wheel move a slider that is not held:
    // each such change counts as its release.
    if (m_Sliders[Slot(slider)]->isSliderDown())
        m_SliderMoved[static_cast<size_t>(Slot(slider))] = true;
    else
        RequestRun();
}

void CPIDSimulationDlg::OnSliderReleased(SimSlider slider) {
    bool& moved = m_SliderMoved[static_cast<size_t>(Slot(slider))];
    if (!moved) return;
    // Cleared before the run, because RequestRun does not return until the progress window has
    // closed, and that window has its own event loop.
    moved = false;
    RequestRun();
}

void CPIDSimulationDlg::OnDCheck(bool ticked) {
    CSettingData& s = *GetSettingData();
    s.SetIsDispD(ticked);
    s.SetModified(true);
    // Ticking only frees D for editing. Its value stays as it was, so there is nothing new to
    // simulate.
    if (ticked) {
        ShowSliders(m_Step.Sliders());
        return;
    }
    // Cleared: D follows I again (I stays as it is).
    const double before = GetProjectData()->NowRun().GetResult().SimD;
    // Writing I's own value back makes the step work out the linked D again, by the same path as
    // an edit of I.
    EditCurrent(tuning::CurrentField::kI, GetProjectData()->NowRun().GetResult().SimI);
    // A run is needed only if the link moved D: a D going from 40 to 30 starts one, a D that was
    // already 30 does not.
    if (GetProjectData()->NowRun().GetResult().SimD != before) RequestRun();
}

void CPIDSimulationDlg::OnAlphaCheck(bool ticked) {
    CSettingData& s = *GetSettingData();
    s.SetIsDispAlpha(ticked);
    s.SetModified(true);
    // Only the right to edit alpha changes here, not its value, so no run follows.
    ShowSliders(m_Step.Sliders());
}

// ------------------------------------------------------------ activation

bool CPIDSimulationDlg::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    // The project's save writes the run's files itself.
    m_RunFilesTimer->stop();
    // Stopping the timer alone would not be enough: Deactivate saves pending files without waiting
    // for it.
    m_Step.DropRunFiles();
    return project::SavePageFiles(project::kPageSimulation, workFolder, prefix);
}

// Leaving the page does not wait for the quiet period. If a progress window is open,
// SavePendingRunFiles starts the timer again instead of writing.
void CPIDSimulationDlg::Deactivate(int) { SavePendingRunFiles(); }

void CPIDSimulationDlg::hideEvent(QHideEvent* event) {
    // Hidden without being left (New or Open take the page away, the
    // window closes): that project's files are on their way out, and the
    // store may already hold the next project's data.
    if (!event->spontaneous()) {
        // Qt marks a hide that comes from the window system, such as minimising, as spontaneous.
        // In that case the timer goes on and the pending files are still written.
        m_RunFilesTimer->stop();
        m_Step.DropRunFiles();
    }
    CPage::hideEvent(event);
}

void CPIDSimulationDlg::Activate(int mode) {
    // A page that Open created without showing it is first shown by a tab
    // click: it holds an opened project's runs, which it keeps.
    const int stepMode = !m_Activated && mode == project::kActivateTabClicked ? project::kActivateOpened : mode;
    // Both this and the mode above must be worked out before m_Activated is set, as they ask
    // whether the page has been shown before.
    const bool first = !m_Activated;
    m_Activated = true;
    m_Mode = stepMode;
    const tuning::ArrivalResult a = m_Step.Activate(stepMode);
    if (a.runBase) {
        // A new model: the page starts again with the logged PID.
        for (int row = 0; row < kSimResultRows; ++row)
            for (int column = 0; column < kSimColumns; ++column)
                if (!(column == kCurrent && row >= kSP0)) m_Results[row][column]->clear();
        // Each toggle would redraw the charts, here in the middle of the reset and before the new
        // run exists. RequestRun redraws them when it is done.
        const QSignalBlocker blockRecorded(m_RecordedCheck);
        const QSignalBlocker blockBase(m_BaseCheck);
        m_RecordedCheck->setChecked(false);
        m_BaseCheck->setChecked(false);
        RequestRun();
        // RequestRun returns only after the worker has finished and the run has been closed, so
        // the step can take over its result as the base run at this point.
        m_Step.AdoptBaseRun();
    }
    // Comes after the base run so that the messages of the arrival are applied on top of those the
    // run itself added or removed.
    ApplyMessages(a.messages);
    ShowColumns(m_Step.Refresh());
    FitSliderRanges();
    RedrawCharts();
    m_Graph->setFocus();
    // The first showing is followed by the deferred start, once the window
    // has shown the page.
    if (first) QTimer::singleShot(0, this, [this] { StartDeferred(); });
}

void CPIDSimulationDlg::FitSliderRanges() {
    // A stored range may end below the value it holds (a project whose
    // digits were saved before its values changed): that slider's digits
    // are chosen afresh around the value, as for a value the AT proposes.
    CSettingData& s = *GetSettingData();
    const int unit = s.GetID_TIME_UNIT();
    const tuning::SliderState st = m_Step.Sliders();
    const SimResult& v = GetProjectData()->NowRun().GetResult();
    const auto fit = [unit](tuning::Slider slider, double value, int digits) {
        // A range that holds the value is kept, however wide it is. Only a value above the
        // slider's maximum leads to new digits, taken from the number of slider positions that
        // value needs.
        if (value <= tuning::SliderMaximum(slider, digits, unit)) return digits;
        return tuning::RangeDigitsFor(tuning::SliderPositions(slider, value, unit));
    };
    const int p = fit(tuning::Slider::kP, v.SimP, st.pDigits);
    const int i = fit(tuning::Slider::kI, v.SimI, st.iDigits);
    const int d = st.dLinked ? i : fit(tuning::Slider::kD, v.SimD, st.dDigits);
    if (p == st.pDigits && i == st.iDigits && d == st.dDigits) return;
    // Despite the setters' names, what is stored is the number of digits, as a float, not the
    // upper value of the range.
    s.SetUpperP(static_cast<float>(p));
    s.SetUpperI(static_cast<float>(i));
    s.SetUpperD(static_cast<float>(d));
    ShowSliders(m_Step.Sliders());
}

void CPIDSimulationDlg::StartDeferred() {
    // A call after the start has been completed does nothing, so the base run and the arrival
    // messages below are not repeated.
    if (m_Ready) return;
    const tuning::ArrivalResult a = m_Step.DeferredStart();
    if (a.runBase) {
        RequestRun();
        m_Step.AdoptBaseRun();
    }
    m_Ready = true;
    ApplyMessages(a.messages);
    // The write button gets its state here and not in Activate, since the deferred start is the
    // step that reports whether writing is possible.
    SetWriteEnabled(a.writeEnabled);
    // Shown again although Activate has just done so, because the deferred start may have replaced
    // the base run and with it the columns and slider values.
    ShowColumns(m_Step.Refresh());
    FitSliderRanges();
    RedrawCharts();
    m_Graph->setFocus();
}

}  // namespace varnex::pages
