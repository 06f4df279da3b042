/*
 * Runs the step-response measurement from the page's side and shows its samples, or those of a log
 * file, in the charts. A run goes from kIdle through kStarting, kRunning and kStopping back to
 * kIdle, and m_State decides which handlers may act. The buttons call into CLoggingRun; its
 * signals come back queued and drive the labels, notices and the stop. The chart panel draws from
 * the run's display buffer and from m_View, so a change to the time window goes into m_View first
 * and the charts are refreshed after it. Setting values live in the global store, and the fields
 * mirror them.
 */
#include "ui/pages/LoggingDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "files/FileCSV.h"
#include "files/LogImport.h"
#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "files/project/TabDlg.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "tuning/PageGate.h"
#include "ui/controls/LoggingChartPanel.h"
#include "ui/controls/StaticEx.h"
#include "ui/pages/LoggingGraphSettingDlg.h"
#include "ui/pages/LoggingPageRules.h"
#include "ui/pages/LoggingText.h"
#include "ui/shell/BusyFlag.h"
#include "ui/shell/MessageArea.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/ShellText.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace ids = logpage::ids;
using shell::MessageButtons;
using shell::MessageIcon;

namespace {

// While a run is on, the clock and the right edge of the charts move once per 1000 ms.
constexpr int kTimerMs = 1000;
constexpr int kMessageLines = 100;
const QColor kHighlight(255, 255, 0);

// The file dialog returns an empty path when the user cancels, and that is the false result
// OnBrowse relies on. SetLogFileChooser can put another function in its place.
bool DefaultLogFileChooser(QWidget* parent, QString& path) {
    path = QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("LOG Files (*.*)"));
    return !path.isEmpty();
}

}  // namespace

// Builds the page around a run object that takes over the line. The run is made in the initialiser
// list because Build() passes the address of its display buffer to the chart panel. The widgets
// must exist before RetranslateUi() and ApplyIdleControls() touch them.
CLoggingDlg::CLoggingDlg(CPageHost& host, LoggingLine line, QWidget* parent)
    : CPage(project::kPageLogging, host, parent),
      m_Run(std::make_unique<CLoggingRun>(std::move(line))),
      m_ChooseLogFile(DefaultLogFileChooser) {
    DebugTrace("START");
    setObjectName(QStringLiteral("loggingPage"));
    Build();
    // Queued connections deliver each report from the page's own event loop, after the emitting
    // code has moved on. The page's state may have changed by then, which is why the handlers
    // check m_State before they act.
    connect(m_Run.get(), &CLoggingRun::started, this, &CLoggingDlg::OnStarted, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::phaseChanged, this, &CLoggingDlg::OnPhase, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::errorReported, this, &CLoggingDlg::OnError, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::messageReported, this, &CLoggingDlg::OnMessage, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::stopped, this, &CLoggingDlg::OnStopped, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::measuringChanged, this, &CLoggingDlg::OnMeasuring, Qt::QueuedConnection);
    connect(m_Run.get(), &CLoggingRun::writeEvent, this, &CLoggingDlg::OnWriteEvent, Qt::QueuedConnection);
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CLoggingDlg::OnTimer);

    RetranslateUi();
    ApplyIdleControls();
    CSettingData* s = GetSettingData();
    // With the reset flag set, the conditions go back to defaults and no log is shown; otherwise
    // the log found in the work folder is loaded. ShowConditions() sits between the two because it
    // must show the values after a reset.
    if (s->GetLogConditionReset()) {
        ResetConditionsToDefaults();
        m_ModelButton->setEnabled(false);
        m_LogLoaded = false;
    }
    ShowConditions();
    if (!s->GetLogConditionReset()) ShowWorkFolderLog();
    m_Initialised = true;
    DebugTrace("END");
}

CLoggingDlg::~CLoggingDlg() {
    m_Timer.stop();
    // The override cursor is a stack shared by the whole application. A wait cursor still pushed
    // for a run would stay after the page is gone.
    if (m_WaitCursor) QApplication::restoreOverrideCursor();
    // The run (if any) ends with the controller left safe; then its thread.
    m_Run.reset();
}

// ---------------------------------------------------------------- building

void CLoggingDlg::Build() {
    m_ModelButton = new QPushButton(this);
    m_GraphButton = new QPushButton(this);
    m_LogFileLabel = new QLabel(this);
    m_LogPath = new QLineEdit(this);
    m_Browse = new QPushButton(this);
    m_Hint = new QLabel(this);
    m_StartButton = new QPushButton(this);
    m_StopButton = new QPushButton(this);
    m_SkipButton = new QPushButton(this);
    m_SpCaption = new QLabel(this);
    m_Unit = new QLabel(this);
    // The loop variable is a reference to the array's pointer, so the assignment fills
    // m_PhaseLabels itself.
    for (CStaticEx*& label : m_PhaseLabels) {
        label = new CStaticEx(this);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(96);
    }
    m_AtBox = new QCheckBox(this);
    m_SpAt = new CNumberEdit(this);
    m_SpStart = new CNumberEdit(this);
    m_SpRising = new CNumberEdit(this);
    m_StopControlBox = new QCheckBox(this);
    // The panel keeps working on the run's buffer and on m_View through these pointers, so later
    // changes reach it without being passed again.
    m_Charts = new CLoggingChartPanel(&m_Run->Display(), &m_View, this);
    m_Messages = new CMessageArea(kMessageLines, this);
    m_Messages->setObjectName(QStringLiteral("runMessages"));
    // Room for three lines of text plus 12 pixels; with a line spacing of 16 that is 3 * 16 + 12 =
    // 60 pixels.
    m_Messages->setFixedHeight(3 * fontMetrics().lineSpacing() + 12);

    m_ModelButton->setObjectName(QStringLiteral("modelButton"));
    m_GraphButton->setObjectName(QStringLiteral("graphButton"));
    m_Browse->setObjectName(QStringLiteral("browseButton"));
    m_StartButton->setObjectName(QStringLiteral("startButton"));
    m_StopButton->setObjectName(QStringLiteral("stopButton"));
    m_SkipButton->setObjectName(QStringLiteral("skipButton"));
    m_LogPath->setObjectName(QStringLiteral("logFileBox"));
    m_LogPath->setReadOnly(true);
    m_Hint->setWordWrap(true);
    m_GraphButton->setEnabled(true);
    // These buttons start disabled and are opened by ApplyIdleControls(), a loaded log or a run's
    // phases, so nothing can be pressed while the page is half built.
    for (QPushButton* b : {m_ModelButton, m_Browse, m_SkipButton, m_StopButton, m_StartButton}) b->setEnabled(false);
    for (CNumberEdit* e : {m_SpAt, m_SpStart, m_SpRising}) {
        e->setEnabled(false);
        e->setFixedWidth(96);
        e->setAlignment(Qt::AlignRight);
        e->installEventFilter(this);
    }
    for (QPushButton* b : {m_StartButton, m_StopButton, m_SkipButton}) b->setMinimumWidth(90);

    // Set points: caption and unit, then one column per phase.
    auto* run = new QGridLayout;
    run->setHorizontalSpacing(10);
    run->addWidget(m_SpCaption, 1, 0);
    run->addWidget(m_Unit, 1, 1);
    // Phase i stands in column 2 + i, above its own control: label 0 over the AT cell in column 2,
    // label 3 over the stop-control box in column 5.
    for (int i = 0; i < 4; ++i) run->addWidget(m_PhaseLabels[static_cast<size_t>(i)], 0, 2 + i);
    auto* atCell = new QHBoxLayout;
    atCell->addWidget(m_AtBox);
    atCell->addWidget(m_SpAt);
    run->addLayout(atCell, 1, 2);
    run->addWidget(m_SpStart, 1, 3, Qt::AlignHCenter);
    run->addWidget(m_SpRising, 1, 4, Qt::AlignHCenter);
    run->addWidget(m_StopControlBox, 1, 5, Qt::AlignHCenter);
    // The empty column 6 takes the spare width and pushes the run buttons to the right edge.
    run->setColumnStretch(6, 1);
    run->addWidget(m_StartButton, 0, 7);
    run->addWidget(m_StopButton, 1, 7);
    run->addWidget(m_SkipButton, 1, 8);

    auto* file = new QHBoxLayout;
    file->addWidget(m_LogFileLabel);
    file->addWidget(m_LogPath, 1);
    file->addWidget(m_Browse);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_Messages, 1);
    bottom->addSpacing(10);
    bottom->addWidget(m_GraphButton, 0, Qt::AlignBottom);
    bottom->addWidget(m_ModelButton, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addLayout(run);
    layout->addSpacing(6);
    layout->addLayout(file);
    layout->addWidget(m_Hint);
    layout->addWidget(m_Charts, 1);
    layout->addLayout(bottom);

    connect(m_StartButton, &QPushButton::clicked, this, &CLoggingDlg::OnStart);
    connect(m_StopButton, &QPushButton::clicked, this, &CLoggingDlg::OnStop);
    connect(m_SkipButton, &QPushButton::clicked, this, &CLoggingDlg::OnSkip);
    connect(m_Browse, &QPushButton::clicked, this, &CLoggingDlg::OnBrowse);
    connect(m_GraphButton, &QPushButton::clicked, this, &CLoggingDlg::OnGraphSettings);
    connect(m_ModelButton, &QPushButton::clicked, this, &CLoggingDlg::OnModelButton);
    // The clicked signal comes from the user and not from setChecked(), so showing stored values
    // does not mark the project modified. The AT field follows the box only while the page is idle
    // and the box itself may be used.
    connect(m_AtBox, &QCheckBox::clicked, this, [this](bool on) {
        GetSettingData()->SetATDataFlg(on);
        m_SpAt->setEnabled(on && m_State == RunState::kIdle && m_AtBox->isEnabled());
        GetSettingData()->SetModified(true);
    });
    connect(m_StopControlBox, &QCheckBox::clicked, this, [](bool on) {
        GetSettingData()->SetStopControl(on);
        GetSettingData()->SetModified(true);
    });
    connect(m_SpAt, &CNumberEdit::valueAccepted, this, [](double v) {
        GetSettingData()->SetSP_AT(v);
        GetSettingData()->SetModified(true);
    });
    connect(m_SpStart, &CNumberEdit::valueAccepted, this, [](double v) {
        GetSettingData()->SetSP_Start(v);
        GetSettingData()->SetModified(true);
    });
    // A rising set point of 0 means there is no step to measure, so START goes off for 0 and on
    // for another value. Outside kIdle the button belongs to the run's control states and is left
    // alone.
    connect(m_SpRising, &CNumberEdit::valueAccepted, this, [this](double v) {
        GetSettingData()->SetSP_Rising(v);
        GetSettingData()->SetModified(true);
        if (m_State == RunState::kIdle) m_StartButton->setEnabled(v != 0.0);
    });
    // A scroll request is handled after the bar has finished its own event, while a size change is
    // handled at once.
    connect(m_Charts->TimeBar(), &CTimeBar::scrollRequested, this, &CLoggingDlg::OnScroll, Qt::QueuedConnection);
    connect(m_Charts->TimeBar(), &CTimeBar::sizeChanged, this, &CLoggingDlg::OnTimeBarResized);
}

// Also called on each idle activation, so the unit label follows a temperature unit that was
// changed elsewhere.
void CLoggingDlg::RetranslateUi() {
    SetTextFromResource(m_ModelButton, ids::kModelButton);
    SetTextFromResource(m_GraphButton, ids::kGraphButton);
    SetTextFromResource(m_LogFileLabel, ids::kLogFileLabel);
    SetTextFromResource(m_Browse, ids::kBrowse);
    SetTextFromResource(m_Hint, ids::kLogFileHint);
    SetTextFromResource(m_StartButton, ids::kStart);
    SetTextFromResource(m_StopButton, ids::kStop);
    SetTextFromResource(m_SkipButton, ids::kSkip);
    SetTextFromResource(m_SpCaption, ids::kSetPointCaption);
    SetTextFromResource(m_Unit, GetSettingData()->GetTemp_Unit() == 1 ? ids::kUnitF : ids::kUnitC);
    SetTextFromResource(m_StopControlBox, ids::kStopControl);
    // The four captions must have consecutive string ids, starting at kPhaseAt.
    for (int i = 0; i < 4; ++i) SetTextFromResource(m_PhaseLabels[static_cast<size_t>(i)], ids::kPhaseAt + i);
    SetTextFromResource(m_Charts->TimeCaption(), ids::kTimeAxisCaption);
}

// ---------------------------------------------------------------- conditions and states

void CLoggingDlg::ResetConditionsToDefaults() {
    // Writes the defaults to the store only; the caller shows them with ShowConditions(). The
    // rising set point becomes 0, which keeps START disabled until the user enters another value.
    CSettingData* s = GetSettingData();
    s->SetHeightMin(0.0f);
    s->SetHeightMax(1300.0f);
    s->SetTimeInterval(1);
    s->SetLogInterval(1);
    s->SetATDataFlg(true);
    s->SetSP_AT(0.0);
    s->SetSP_Start(0.0);
    s->SetSP_Rising(0.0);
    s->SetStopControl(true);
    s->SetLogFile(std::string());
}

// Copies the stored conditions into m_View and the fields. It overwrites what the fields hold, so
// it must not run while entries wait to be committed.
void CLoggingDlg::ShowConditions() {
    const CSettingData* s = GetSettingData();
    m_View.heightMin = s->GetHeightMin();
    m_View.heightMax = s->GetHeightMax();
    m_View.timeInterval = s->GetTimeInterval();
    // The permitted range and the number of decimals depend on the sensor type and the temperature
    // unit, so they are worked out again each time. The range is set before the text, and the text
    // is formatted with the same decimals.
    const logpage::SetPointField field = logpage::SetPointFieldFor(s->GetSensor_Type(), s->GetTemp_Unit());
    const std::pair<CNumberEdit*, double> points[] = {
        {m_SpAt, s->GetSP_AT()}, {m_SpStart, s->GetSP_Start()}, {m_SpRising, s->GetSP_Rising()}};
    for (const auto& [edit, value] : points) {
        edit->SetRange(field.decimals, field.min, field.max);
        edit->SetAcceptedText(QString::fromStdString(logpage::SetPointText(value, field.decimals)));
    }
    {
        // The blockers last for this scope only and keep the boxes from signalling a change while
        // the stored states are put in.
        const QSignalBlocker blockAt(m_AtBox);
        const QSignalBlocker blockStop(m_StopControlBox);
        m_AtBox->setChecked(s->GetATDataFlg());
        m_StopControlBox->setChecked(s->GetStopControl());
    }
    m_LogPath->setText(QString::fromStdString(s->GetLogFile()));
    m_Charts->MarkDirty();
}

// Applies one set of enable flags and clears the phase highlight. A caller that wants a label lit
// must call SetPhaseLabels() afterwards, as FinishRun() does. The browse and model buttons are not
// part of the set.
void CLoggingDlg::ApplyControls(const logpage::ControlState& c) {
    m_StartButton->setEnabled(c.start);
    m_StopButton->setEnabled(c.stop);
    m_SkipButton->setEnabled(c.skip);
    m_AtBox->setEnabled(c.atBox);
    m_StopControlBox->setEnabled(c.stopControlBox);
    m_SpAt->setEnabled(c.spAt);
    m_SpStart->setEnabled(c.spStart);
    m_SpRising->setEnabled(c.spRising);
    SetPhaseLabels(logpage::kNoLabel);
}

// Chooses the controls for a page without a run from four facts: whether a TC type is set, the
// rising set point, the AT flag and whether a log was loaded through Browse. If the rules drop
// that log, the model button goes off with it.
void CLoggingDlg::ApplyIdleControls() {
    const CSettingData* s = GetSettingData();
    const logpage::IdleState idle =
        logpage::IdleControls(!s->GetTC_Type().empty(), s->GetSP_Rising(), s->GetATDataFlg(), m_LogLoaded);
    m_Browse->setEnabled(idle.browse);
    if (idle.dropLoadedLog) {
        m_ModelButton->setEnabled(false);
        m_LogLoaded = false;
    }
    ApplyControls(idle.controls);
}

// Called with false when a run begins and with true when it ends or fails to start. It also takes
// and releases the page lock, so each call with false needs a later one with true, or the user
// stays shut in on this page.
void CLoggingDlg::ApplyRunControls(bool idle) {
    logpage::ControlState c = logpage::RunControls(idle, m_AtBox->isChecked());
    c.start = c.start && GetSettingData()->GetSP_Rising() != 0.0;
    ApplyControls(c);
    update();
    Host().SetPageLock(!idle);
}

// Lights the label with the given index and gives the others the normal button colour. An index
// that fits none of the four, such as kNoLabel, clears them all.
void CLoggingDlg::SetPhaseLabels(int highlighted) {
    const QColor text = palette().color(QPalette::WindowText);
    const QColor face = palette().color(QPalette::Button);
    for (int i = 0; i < 4; ++i)
        m_PhaseLabels[static_cast<size_t>(i)]->SetColors(text, i == highlighted ? kHighlight : face);
}

void CLoggingDlg::Activate(int mode) {
    if (m_State != RunState::kIdle) return;   // a run holds the page (the lock keeps the tabs shut)
    ShowConditions();
    RetranslateUi();
    ApplyIdleControls();
    // On a page request with a TC type set, the path box is emptied after ShowConditions() filled
    // it; the store keeps its log file name.
    if (mode == project::kActivatePageRequest && !GetSettingData()->GetTC_Type().empty()) m_LogPath->clear();
    if (m_ModelButton->isEnabled())
        m_ModelButton->setFocus();
    else
        m_GraphButton->setFocus();
}

void CLoggingDlg::SetLogFileChooser(LogFileChooser chooser) {
    // An empty function brings back the standard file dialog, so m_ChooseLogFile can be called
    // without a check.
    m_ChooseLogFile = chooser ? std::move(chooser) : LogFileChooser(DefaultLogFileChooser);
}

bool CLoggingDlg::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    return project::SavePageFiles(project::kPageLogging, workFolder, prefix);
}

// ---------------------------------------------------------------- time axis

void CLoggingDlg::ResetTimeAxis() {
    // The right edge comes first because the left edge is derived from it and the bar's width.
    // Clearing the scrolled flag lets the window follow the time again.
    m_View.rightEdge = logchart::RightEdge(m_View.nowTime, m_View.startTime, m_View.timeInterval);
    m_View.leftEdge = logchart::LiveLeftEdgeFromZero(m_View.rightEdge, m_Charts->TimeBar()->ClientWidth());
    m_View.scrolled = false;
    m_Charts->TimeBar()->SetRange(m_View.leftEdge, m_View.rightEdge);
    m_Charts->MarkDirty();
}

void CLoggingDlg::RefreshCharts() {
    m_Charts->TimeBar()->SetRange(m_View.leftEdge, m_View.rightEdge);
    m_Charts->Refresh();
}

// Moves the window on during a run. If the user has scrolled, the left edge stays where it was put
// and only the right edge advances, so the part being looked at does not slide away.
void CLoggingDlg::OnTimer() {
    if (m_State == RunState::kIdle) return;   // a loaded log keeps its own "now"
    m_View.nowTime = m_Run->Clock().CalendarSeconds();
    m_View.rightEdge = logchart::RightEdge(m_View.nowTime, m_View.startTime, m_View.timeInterval);
    if (!m_View.scrolled)
        m_View.leftEdge = logchart::LiveLeftEdge(m_View.rightEdge, m_Charts->TimeBar()->ClientWidth());
    RefreshCharts();
}

void CLoggingDlg::OnScroll(int code, int thumbPosition) {
    const logchart::ScrollResult r = logchart::Scroll(static_cast<logchart::ScrollCode>(code), thumbPosition, m_View.leftEdge,
                                                m_View.rightEdge, m_Charts->TimeBar()->ClientWidth());
    // Even without a change the bar gets its range again, so that it agrees with m_View; the
    // charts need no refresh.
    if (!r.changed) {
        m_Charts->TimeBar()->SetRange(m_View.leftEdge, m_View.rightEdge);
        return;
    }
    m_View.leftEdge = r.leftEdge;
    m_View.scrolled = r.scrolled;
    RefreshCharts();
}

void CLoggingDlg::OnTimeBarResized() {
    const int width = m_Charts->TimeBar()->ClientWidth();
    // The calculation needs both the old and the new width, so m_TimeBarWidth may be updated only
    // after the call.
    const logchart::ScrollResult r =
        logpage::KeepRightEnd(m_View.leftEdge, m_View.rightEdge, m_View.scrolled, m_TimeBarWidth, width);
    m_TimeBarWidth = width;
    m_View.leftEdge = r.leftEdge;
    m_View.scrolled = r.scrolled;
    RefreshCharts();
}

// ---------------------------------------------------------------- START, STOP, SKIP

void CLoggingDlg::CommitRunInputs() {
    // The field that last had the focus may hold text that was not checked yet. Validating it
    // first means Value() below gives the checked entry.
    if (auto* edit = qobject_cast<CNumberEdit*>(focusWidget())) edit->Validate();
    CSettingData* s = GetSettingData();
    s->SetSP_AT(m_SpAt->Value());
    s->SetSP_Start(m_SpStart->Value());
    s->SetSP_Rising(m_SpRising->Value());
    s->SetATDataFlg(m_AtBox->isChecked());
    s->SetStopControl(m_StopControlBox->isChecked());
}

// Asks up to two questions before a run: the save prompt, if the project already has a
// Log_data.csv, then the start question. A refusal at the first skips the second, and without both
// consents neither the store nor the run is touched.
void CLoggingDlg::OnStart() {
    if (m_Busy || m_State != RunState::kIdle || !m_StartButton->isEnabled()) return;
    bool go = false;
    {
        // The boxes run their own event loop, so m_Busy blocks a second START or a Browse
        // meanwhile. The scope ends before StartRun(), which works with the flag cleared.
        const CBusy busy(m_Busy);
        const CSettingData* s = GetSettingData();
        const QString dataLog =
            QString::fromStdString(MakeProjectFilePath(s->GetWorkFolder(), s->GetProjectPrefix(), "Log_data.csv"));
        go = !QFileInfo::exists(dataLog) || Host().SavePrompt();
        go = go && Host().Ui().ShowMessageBox(varnex::LoadString(ids::kAskStart), MessageIcon::Question,
                                              MessageButtons::OkCancel) == project::kAnswerOk;
        // The entries are read after the boxes: a value typed before START counts.
        if (go) CommitRunInputs();
    }
    if (go) StartRun();
}

// Prepares the page and launches the run; the outcome arrives later in OnStarted(). Returns false,
// with nothing changed, if the page is not idle, no TC type is set or the rising set point is 0.
bool CLoggingDlg::StartRun() {
    // The set point is tested again because CommitRunInputs() may just have stored a 0 that was
    // still being typed when START was pressed.
    if (m_State != RunState::kIdle || GetSettingData()->GetTC_Type().empty() ||
        GetSettingData()->GetSP_Rising() == 0.0)
        return false;
    m_State = RunState::kStarting;
    m_StopAfterStart = false;
    m_EndError = 0;
    m_Messages->Clear();
    ApplyRunControls(false);
    // The model button stays off until a phase report enables it, since the earlier log no longer
    // counts for this run.
    m_ModelButton->setEnabled(false);
    m_LastPhase = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_WaitCursor = true;
    m_Run->Display().Clear();
    // This start time is provisional, so that the axis is sensible while the run starts;
    // OnStarted() replaces it with the run's own start time.
    m_View.startTime = m_View.nowTime = m_Run->Clock().CalendarSeconds();
    ResetTimeAxis();
    // Start comes last: the display is cleared and the state set before the run can deliver
    // anything.
    m_Run->Start();
    return true;
}

void CLoggingDlg::OnStarted(int step, int code) {
    // The wait cursor is taken back before the state check, so that it goes away even if the page
    // has already left kStarting.
    if (m_WaitCursor) {
        QApplication::restoreOverrideCursor();
        m_WaitCursor = false;
    }
    if (m_State != RunState::kStarting) return;
    // A failed port has its own message; other failures are translated from the code. The page is
    // back in kIdle with its controls restored before the box opens, because events are handled
    // while the box is up.
    if (step != CLoggingRun::kStarted) {
        const int message = step == CLoggingRun::kPortFailed ? 13000 : logpage::StartFailureMessage(code);
        m_State = RunState::kIdle;
        ApplyRunControls(true);
        // A start that failed after going online has left the controller safe itself.
        Notice(logpage::SafeStopText(m_Run->SafeStop()));
        Host().Ui().ShowMessageBox(varnex::LoadString(message), MessageIcon::Information, MessageButtons::Ok);
        emit runEnded();
        return;
    }
    m_State = RunState::kRunning;
    m_View.startTime = m_View.nowTime = m_Run->StartTime();
    ResetTimeAxis();
    m_Timer.start();
    m_StopButton->setFocus();
    // A stop that was confirmed, or an error that came in, during the start is carried out now
    // that the run is up.
    if (m_StopAfterStart) BeginStop();
}

void CLoggingDlg::OnStop() {
    // STOP also counts while the run is still starting. The busy flag keeps a second question from
    // opening over the first.
    if (m_Busy || (m_State != RunState::kRunning && m_State != RunState::kStarting)) return;
    int answer = project::kAnswerCancel;
    {
        const CBusy busy(m_Busy);
        answer = Host().Ui().ShowMessageBox(varnex::LoadString(ids::kAskStop), MessageIcon::Question,
                                            MessageButtons::OkCancel);
    }
    // The run may have ended while the question was open.
    if (answer != project::kAnswerOk) return;
    // The state is read again after the question. A starting run only has the wish noted for
    // OnStarted(); a running one is stopped now; if it is already stopping or idle, nothing is
    // left to do.
    if (m_State == RunState::kStarting)
        m_StopAfterStart = true;
    else if (m_State == RunState::kRunning)
        BeginStop();
}

// The common way into kStopping for the user's stop, an error, a final phase and a stop noted
// during the start. It only asks the run to end; the page returns to kIdle when the stopped report
// reaches OnStopped().
void CLoggingDlg::BeginStop() {
    m_Timer.stop();
    m_State = RunState::kStopping;
    m_StopButton->setEnabled(false);
    m_SkipButton->setEnabled(false);
    // The flag allows one push of the wait cursor, which matches the single restore in
    // FinishRun().
    if (!m_WaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_WaitCursor = true;
    }
    m_Run->Stop();
}

void CLoggingDlg::OnStopped() {
    // A stopped report is taken only in kStopping, so one that arrives late or twice does not
    // finish a run again.
    if (m_State != RunState::kStopping) return;
    FinishRun();
}

void CLoggingDlg::FinishRun() {
    if (m_WaitCursor) {
        QApplication::restoreOverrideCursor();
        m_WaitCursor = false;
    }
    m_Timer.stop();
    m_State = RunState::kIdle;
    // The last samples stay in view.
    m_View.nowTime = m_Run->Clock().CalendarSeconds();
    // The edges are computed once more with the final time, since the timer stopped when the stop
    // began. A scrolled view keeps its left edge.
    m_View.rightEdge = logchart::RightEdge(m_View.nowTime, m_View.startTime, m_View.timeInterval);
    if (!m_View.scrolled)
        m_View.leftEdge = logchart::LiveLeftEdge(m_View.rightEdge, m_Charts->TimeBar()->ClientWidth());
    RefreshCharts();
    // Both values are saved before ApplyRunControls(), which clears the labels. The model button
    // thus ends as the phases left it.
    const bool modelReady = m_ModelButton->isEnabled();
    const int shown = m_LastPhase;
    ApplyRunControls(true);
    // The labels keep the phase the run ended in.
    SetPhaseLabels(logpage::ReactionToPhase(shown, false).label);
    m_ModelButton->setEnabled(modelReady);
    // The report may open a box, so it waits until the controls and the lock are back to idle. The
    // runEnded signal follows when the user has closed that box.
    ReportRunEnd();
    emit runEnded();
}

// Lists the run's closing remarks in the message area: the safe-stop text, then the number of
// repeated samples if there were any, then the error. Only the error also opens a box.
void CLoggingDlg::ReportRunEnd() {
    Notice(logpage::SafeStopText(m_Run->SafeStop()));
    if (const long repeated = m_Run->RepeatedSamples(); repeated > 0)
        Notice(logpage::FillArguments(varnex::LoadString(18021), {std::to_string(repeated)}));
    if (m_EndError != 0) {
        const int id = logpage::RunErrorMessage(m_EndError);
        const std::string text = logpage::FillArguments(varnex::LoadString(id), {std::to_string(m_EndError)});
        Notice(text);
        Host().Ui().ShowMessageBox(text, MessageIcon::Warning, MessageButtons::Ok);
    }
}

void CLoggingDlg::Notice(const std::string& text) {
    // An empty text adds no line, so callers can pass on a rule's result without testing it.
    if (text.empty()) return;
    // One notice may hold a line break; the area lists one line per notice.
    QString line = QString::fromStdString(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_Messages->AppendLine(line);
}

void CLoggingDlg::OnSkip() {
    if (m_State != RunState::kRunning) return;
    // Disabled at once so that one press makes one request; a later phase report may enable it
    // again.
    m_SkipButton->setEnabled(false);
    m_Run->RequestSkip();
}

// Carries out what the phase rules return for a report: label, modified mark, buttons, writers and
// the end of the run. The rules decide from the phase and the AT box; this method only adds the
// page's state.
void CLoggingDlg::OnPhase(int phase) {
    if (m_State == RunState::kIdle) return;
    const logpage::PhaseReaction r = logpage::ReactionToPhase(phase, m_AtBox->isChecked());
    // The labels are repainted only when the phase changes, while the other reactions are applied
    // on each report.
    if (phase != m_LastPhase) {
        SetPhaseLabels(r.label);
        m_LastPhase = phase;
    }
    if (r.markModified) GetSettingData()->SetModified(true);
    // A phase report can still arrive after a stop has begun. Then it must not enable SKIP again
    // or begin a second stop.
    const bool live = m_State == RunState::kRunning || m_State == RunState::kStarting;
    if (r.skip == logpage::Toggle::kOn) m_SkipButton->setEnabled(live);
    if (r.skip == logpage::Toggle::kOff) m_SkipButton->setEnabled(false);
    if (r.enableModelButton) m_ModelButton->setEnabled(true);
    if (r.stopAtWriter) m_Run->StopAtWriter();
    if (r.startRisingWriter) m_Run->StartRisingWriter();
    if (r.endRun && live) BeginStop();
}

void CLoggingDlg::OnError(int code) {
    DebugTrace("[ERROR] logging run error=%d", code);
    // The first error is the one reported at the end: if codes 5 and 7 arrive in turn, m_EndError
    // stays 5. The value 0 means no error yet.
    if (m_EndError == 0 && m_State != RunState::kIdle) m_EndError = code;
    // A running measurement is stopped at once. One that is still starting gets the stop noted,
    // and OnStarted() carries it out.
    if (m_State == RunState::kRunning) BeginStop();
    else if (m_State == RunState::kStarting) m_StopAfterStart = true;
}

void CLoggingDlg::OnMessage(int messageId) {
    Host().Ui().ShowMessageBox(varnex::LoadString(messageId), MessageIcon::Information, MessageButtons::Ok);
}

// Notes a change in measuring, with its time, in the message area and opens no box. Reports that
// come in after the run has ended are dropped.
void CLoggingDlg::OnMeasuring(bool measured, const QString& when) {
    if (m_State == RunState::kIdle) return;
    Notice(logpage::FillArguments(varnex::LoadString(measured ? 18011 : 18010), {when.toStdString()}));
}

// Tells the user how writing the log went. Failed, saved and lost events add a notice and then
// open a box, so the line is already in the list while the box waits; a recovery adds only the
// notice. There is no state check, so an event that arrives after the run still shows.
void CLoggingDlg::OnWriteEvent(const LogWriteEvent& e) {
    const LocalTime now = m_Run->Clock().LocalNow();
    char clock[16];
    // Two digits each, so 9 h 5 min 7 s reads 09:05:07; that is eight characters and the
    // terminator in a buffer of 16.
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    const std::string records = std::to_string(e.records);
    switch (e.kind) {
    case LogWriteEvent::kFailed: {
        const std::string text = logpage::FillArguments(varnex::LoadString(18012), {e.path, e.error});
        // The time goes in front of the notice only, and the box shows the text without it.
        Notice(std::string(clock) + " " + text);
        Host().Ui().ShowMessageBox(text, MessageIcon::Warning, MessageButtons::Ok);
        break;
    }
    case LogWriteEvent::kRecovered:
        Notice(logpage::FillArguments(varnex::LoadString(18013), {clock, e.path, records}));
        break;
    case LogWriteEvent::kSaved: {
        const std::string text = logpage::FillArguments(varnex::LoadString(18014), {e.path, records, e.savedPath});
        Notice(text);
        Host().Ui().ShowMessageBox(text, MessageIcon::Warning, MessageButtons::Ok);
        break;
    }
    case LogWriteEvent::kLost: {
        const std::string text = logpage::FillArguments(varnex::LoadString(18015), {e.path, records, e.error});
        Notice(text);
        Host().Ui().ShowMessageBox(text, MessageIcon::Warning, MessageButtons::Ok);
        break;
    }
    }
}

// ---------------------------------------------------------------- log file

void CLoggingDlg::ShowWorkFolderLog() {
    const CSettingData* s = GetSettingData();
    const std::string path = MakeProjectFilePath(s->GetWorkFolder(), s->GetProjectPrefix(), "Log_data.csv");
    // No work folder or no log file there is a normal state for a new project, so it passes
    // without a message.
    if (s->GetWorkFolder().empty() || !QFileInfo::exists(QString::fromStdString(path))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // m_LogLoaded is not set here; it marks a log the user picked through Browse.
    ShowLogFile(QString::fromStdString(path));
    QApplication::restoreOverrideCursor();
}

bool CLoggingDlg::ShowLogFile(const QString& path) {
    // Read into a table of its own: a file that fails leaves the project's log as it was.
    auto log = std::make_unique<CLogSeries>();
    CFileCSV file;
    LogImportResult info;
    const bool read = ReadLogFile(file, path.toStdString(), *log, &info);
    // A file that reads well but holds no records counts as a failure too, since there would be
    // nothing to draw and no first or last time for the axis.
    if (!read || log->GetCount() == 0) {
        DebugTrace(read ? "[ERROR] LoadData() get 0 record." : "[ERROR] LoadData() failed.");
        Host().Ui().ShowMessageBox(varnex::LoadString(ids::kLogFileWrong), MessageIcon::Information, MessageButtons::Ok);
        return false;
    }
    CLogSeries& target = GetProjectData()->LogData();
    // From here the file is known to be good, so the project's log is emptied, filled record by
    // record from index 0 and given its count.
    target.Clear();
    for (long i = 0; i < log->GetCount(); ++i) {
        const LogRecord& r = log->Records()[i];
        target.SetRecord(i, r.TimeText(), r.PV, r.MV, r.SP);
    }
    target.SetCount(log->GetCount());

    const logpage::LogDisplayResult shown = logpage::ShowLogRecords(target, m_Run->Display());
    // The axis takes the log's own first and last times instead of the clock. OnTimer() leaves
    // them alone while the page is idle.
    m_View.startTime = shown.firstTime;
    m_View.nowTime = shown.lastTime;
    ResetTimeAxis();
    m_ModelButton->setEnabled(true);
    return true;
}

void CLoggingDlg::OnBrowse() {
    if (m_Busy || m_State != RunState::kIdle) return;
    const CBusy busy(m_Busy);
    // The model button is off while a file is being chosen. A good file enables it in
    // ShowLogFile(); after a cancel or a bad file it gets its earlier state back below.
    const bool wasEnabled = m_ModelButton->isEnabled();
    m_ModelButton->setEnabled(false);
    QString path;
    if (m_ChooseLogFile(this, path)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool shown = ShowLogFile(path);
        QApplication::restoreOverrideCursor();
        if (shown) {
            // The name and the loaded mark are stored only after the records were taken over, so a
            // failed file leaves the earlier name in place.
            GetSettingData()->SetLogFile(path.toStdString());
            m_LogPath->setText(path);
            m_LogLoaded = true;
            GetSettingData()->SetModified(true);
        }
    }
    if (wasEnabled) m_ModelButton->setEnabled(true);
    m_Browse->setFocus();
}

// ---------------------------------------------------------------- graph settings, model button

void CLoggingDlg::OnGraphSettings() {
    // There is no test for kIdle here, so the settings can also be changed during a run.
    if (m_Busy) return;
    const CBusy busy(m_Busy);
    CSettingData* s = GetSettingData();
    CLoggingGraphSettingDlg dialog({s->GetHeightMin(), s->GetHeightMax(), s->GetTimeInterval(), s->GetLogInterval()},
                                   Host().Window());
    if (dialog.exec() == QDialog::Accepted) {
        const GraphSettings v = dialog.Values();
        // The view takes a height only if the store accepted it, so the charts and the store do
        // not drift apart.
        if (s->SetHeightMin(v.heightMin)) m_View.heightMin = v.heightMin;
        if (s->SetHeightMax(v.heightMax)) m_View.heightMax = v.heightMax;
        if (!s->SetTimeInterval(v.timeInterval)) DebugTrace("[ERROR]Value=%d", v.timeInterval);
        if (!s->SetLogInterval(v.logInterval)) DebugTrace("[ERROR]Value=%d", v.logInterval);
        // The interval is read back from the store, so a refused value leaves the view with the
        // one still in force.
        m_View.timeInterval = s->GetTimeInterval();
        // The stored log interval is multiplied by 1000 for the run's period in milliseconds: an
        // interval of 2 gives 2000 ms.
        m_Run->SetPeriodMs(s->GetLogInterval() * 1000);
        s->SetModified(true);
        // The time interval enters into the right edge, so the axis is laid out anew; this also
        // ends a scrolled view.
        ResetTimeAxis();
    }
    m_GraphButton->setFocus();
}

void CLoggingDlg::OnModelButton() {
    if (m_Busy || m_State != RunState::kIdle) return;
    const CSettingData* s = GetSettingData();
    // The conditions are written to the work folder before the model page is opened. If that
    // fails, the user gets a message and stays here, with the highest page not raised.
    if (!CLog_condition().SaveData(s->GetWorkFolder(), s->GetProjectPrefix())) {
        DebugTrace("[ERROR] logCondition.SaveData()");
        Host().Ui().ShowMessageBox(varnex::LoadString(shell::ids::kSaveFailed), MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // The log records themselves are written at this point only when no TC type is set; with one
    // set, this step is skipped.
    if (s->GetTC_Type().empty() && !CLog_Data().SaveData(s->GetWorkFolder(), s->GetProjectPrefix())) {
        DebugTrace("[ERROR] logData.SaveData()");
        Host().Ui().ShowMessageBox(varnex::LoadString(shell::ids::kSaveFailed), MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // The highest page is raised before the switch is requested, and only after the saving has
    // succeeded.
    Host().Gate().RaiseHighestPage(project::kPageModel);
    RequestSwitch(project::kPageModel);
}

// ---------------------------------------------------------------- keyboard

void CLoggingDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is accepted and dropped, so it does not travel on to a parent widget.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        // Enter presses these five buttons. STOP is not among them, so Enter that reaches this
        // handler with the focus on STOP just moves the focus on.
        const bool clicks = focus == m_GraphButton || focus == m_Browse || focus == m_ModelButton ||
                            focus == m_StartButton || focus == m_SkipButton;
        if (clicks)
            static_cast<QPushButton*>(focus)->click();
        else
            focusNextChild();
        event->accept();
        return;
    }
    CPage::keyPressEvent(event);
}

// Sees the events of the three set point fields before they do, because Build() installed the page
// as their filter.
bool CLoggingDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a set point checks it (the field does) and moves on.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* edit = qobject_cast<CNumberEdit*>(watched)) {
                edit->Validate();
                focusNextChild();
                // Returning true ends the key event here. Otherwise it could go on to
                // keyPressEvent() and move the focus a second time.
                return true;
            }
        }
    }
    return CPage::eventFilter(watched, event);
}

}  // namespace varnex::ui
