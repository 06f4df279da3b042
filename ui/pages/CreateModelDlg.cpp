/*
 * Drives the page on which a model is created from a log. The work is done by m_Step, whose calls
 * return view structures; ShowView puts these into the controls and RefreshCharts chooses what the
 * three charts draw. A model run computes on a worker thread while the user interface thread shows
 * a progress window, in the fixed order StartRun, Compute, join, FinishRun. m_Running is shared by
 * the button handlers and turns them away while a run or a settings dialog is open.
 */
#include "ui/pages/CreateModelDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>
#include <thread>

#include "files/project/TabDlg.h"
#include "resources/StringTable.h"
#include "store/DebugTrace.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "ui/controls/ProgressRun.h"
#include "ui/controls/TrendView.h"
#include "ui/pages/CreateModelConditionSettingDlg.h"
#include "ui/pages/CreateModelGraphSettingDlg.h"
#include "ui/pages/ModelCharts.h"
#include "ui/pages/ModelPageRules.h"
#include "ui/pages/ModelPageText.h"
#include "ui/shell/BusyFlag.h"
#include "ui/shell/MessageArea.h"
#include "ui/shell/NumberEdit.h"
#include "ui/shell/UiText.h"

namespace varnex::ui {

namespace {

namespace ids = modelpage::ids;

constexpr int kMessageLines = 100;

// Runs a handler of the page; an exception is traced and ends the handler.
template <typename Handler>
void Guarded(Handler handler) {
    // Qt does not support exceptions that leave a slot and pass through its event loop, so they
    // end here. Local objects of the handler, such as the busy flag and the worker guard, are
    // unwound before the trace is written.
    try {
        handler();
    } catch (const std::exception& e) {
        DebugTrace("[ERROR]Exception occurs. %s", e.what());
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
    }
}

// Stops and waits for a model worker still running when a handler ends
// early (an exception): a running std::thread must never be destroyed.
class CJoinWorker {
public:
    CJoinWorker(std::thread& worker, tuning::CModelStep& step) : m_Worker(worker), m_Step(step) {}
    ~CJoinWorker() {
        // After the normal path has joined the thread, this finds nothing to do. Otherwise Abort()
        // comes before join(), since the wait could else last as long as the whole computation.
        if (!m_Worker.joinable()) return;
        m_Step.Abort();
        m_Worker.join();
    }
    CJoinWorker(const CJoinWorker&) = delete;
    CJoinWorker& operator=(const CJoinWorker&) = delete;

private:
    // Both are references, so the guard must be declared after the thread: locals are destroyed in
    // reverse order, and the guard then joins before the thread object goes.
    std::thread& m_Worker;
    tuning::CModelStep& m_Step;
};

}  // namespace

CCreateModelDlg::CCreateModelDlg(CPageHost& host, QWidget* parent)
    : CPage(project::kPageModel, host, parent), m_ChartMode(ModelChartMode::kNone) {
    setObjectName(QStringLiteral("modelPage"));
    Build();
    SetTexts();
    PlaceControls();
    if (!m_Step.HasWorkArea()) DebugTrace("[ERROR]no work area: the model cannot be created");
}

CCreateModelDlg::~CCreateModelDlg() = default;

void CCreateModelDlg::Build() {
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter is handled in eventFilter, so no button may claim it as a dialog's automatic
        // default.
        b->setAutoDefault(false);
        return b;
    };
    m_GoToSimulation = button("goToSimulation");
    m_Graph = button("graphSettings");
    m_Condition = button("conditionSettings");
    m_Create = button("createModel");
    m_Reset = button("resetRange");
    m_RangeLabel = new QLabel(this);
    m_StartLabel = new QLabel(this);
    m_EndLabel = new QLabel(this);
    m_StartLabel->setAlignment(Qt::AlignCenter);
    m_EndLabel->setAlignment(Qt::AlignCenter);
    m_Start = new CNumberEdit(this);
    m_Start->setObjectName(QStringLiteral("rangeStart"));
    m_End = new CNumberEdit(this);
    m_End->setObjectName(QStringLiteral("rangeEnd"));
    // The two fields are tied to each other as start and end. The end limit of 0.0 stands only
    // until ShowView replaces it with CreateEndLimit().
    m_Start->SetLowerOf(m_End, 0, 0.0);
    m_End->SetUpperOf(m_Start, 0, 0.0);
    m_ErrAverageLabel = new QLabel(this);
    m_ErrAverage = new QLineEdit(this);
    m_ErrAverage->setObjectName(QStringLiteral("errAverage"));
    m_ErrLimitLabel = new QLabel(this);
    m_ErrLimitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ErrLimit = new QLineEdit(this);
    m_ErrLimit->setObjectName(QStringLiteral("errLimit"));
    for (QLineEdit* edit : {m_ErrAverage, m_ErrLimit}) edit->setReadOnly(true);
    m_Messages = new CMessageArea(kMessageLines, this);
    m_Messages->setObjectName(QStringLiteral("messages"));
    // The judgement texts are long: wrapped to the area's width.
    m_Messages->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    for (size_t i = 0; i < m_Charts.size(); ++i) {
        m_Charts[i] = new CTrendView(this);
        m_Charts[i]->setObjectName(QStringLiteral("chart%1").arg(i));
        m_Charts[i]->SetChartShown(false);
    }

    // At creation: nothing to move on with, no range to edit.
    m_GoToSimulation->setEnabled(false);
    m_Reset->setEnabled(false);
    m_Create->setEnabled(false);
    for (CNumberEdit* edit : {m_Start, m_End}) {
        edit->setEnabled(false);
        edit->setReadOnly(true);
    }

    connect(m_GoToSimulation, &QPushButton::clicked, this, &CCreateModelDlg::OnGoToSimulation);
    connect(m_Graph, &QPushButton::clicked, this, &CCreateModelDlg::OnGraphSettings);
    connect(m_Condition, &QPushButton::clicked, this, &CCreateModelDlg::OnConditionSettings);
    connect(m_Create, &QPushButton::clicked, this, &CCreateModelDlg::OnCreateModel);
    connect(m_Reset, &QPushButton::clicked, this, &CCreateModelDlg::OnReset);

    // This chain is also the path of the Enter key, because eventFilter moves on with
    // focusNextChild().
    setTabOrder(m_GoToSimulation, m_Graph);
    setTabOrder(m_Graph, m_Condition);
    setTabOrder(m_Condition, m_Create);
    setTabOrder(m_Create, m_Messages);
    setTabOrder(m_Messages, m_Start);
    setTabOrder(m_Start, m_End);
    setTabOrder(m_End, m_Reset);
    setTabOrder(m_Reset, m_ErrAverage);
    setTabOrder(m_ErrAverage, m_ErrLimit);
    // findChildren returns the widgets that exist now, at any depth. It must stay after the last
    // creation, or a later control would miss the key handling.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void CCreateModelDlg::SetTexts() {
    SetTextFromResource(m_GoToSimulation, ids::kGoToSimulation);
    SetTextFromResource(m_Graph, ids::kGraphSettings);
    SetTextFromResource(m_Condition, ids::kConditionSettings);
    SetTextFromResource(m_Create, ids::kCreateModel);
    SetTextFromResource(m_Reset, ids::kReset);
    SetTextFromResource(m_RangeLabel, ids::kModelRange);
    SetTextFromResource(m_StartLabel, ids::kStartTime);
    SetTextFromResource(m_EndLabel, ids::kEndTime);
    // This label depends on the temperature unit, which is why Activate calls SetTexts again and
    // not only a change of language does.
    SetTextFromResource(m_ErrAverageLabel, modelpage::MeanErrorLabelId(GetSettingData()->GetTemp_Unit()));
    SetTextFromResource(m_ErrLimitLabel, ids::kPermitted);
}

void CCreateModelDlg::RetranslateUi() {
    SetTexts();
    RefreshCharts();   // the legend texts
}

// Maps a layout id to its widget. An id without one gives null, which PlaceControls skips, so a
// new control needs an entry here to be placed.
QWidget* CCreateModelDlg::Control(int id) const {
    using namespace modelpage;
    switch (id) {
        case kStaticMessages: return m_Messages;
        case kStaticRange: return m_RangeLabel;
        case kStaticStart: return m_StartLabel;
        case kStaticEnd: return m_EndLabel;
        case kEditStart: return m_Start;
        case kEditEnd: return m_End;
        case kButtonReset: return m_Reset;
        case kButtonCreate: return m_Create;
        case kButtonSimulation: return m_GoToSimulation;
        case kStaticErrAverage: return m_ErrAverageLabel;
        case kEditErrAverage: return m_ErrAverage;
        case kChartTop: return m_Charts[0];
        case kChartMiddle: return m_Charts[1];
        case kChartBottom: return m_Charts[2];
        case kStaticErrLimit: return m_ErrLimitLabel;
        case kEditErrLimit: return m_ErrLimit;
        case kButtonGraph: return m_Graph;
        case kButtonCondition: return m_Condition;
        default: return nullptr;
    }
}

void CCreateModelDlg::PlaceControls() {
    for (const modelpage::Place& p : modelpage::PageLayout(width(), height()))
        if (QWidget* w = Control(p.id)) w->setGeometry(p.x, p.y, std::max(0, p.width), std::max(0, p.height));
}

void CCreateModelDlg::resizeEvent(QResizeEvent* event) {
    CPage::resizeEvent(event);
    PlaceControls();
}

// The larger of the two values, so that an end already stored beyond the maximum still fits its
// field: a maximum of 500 and a stored end of 620 give 620.
int CCreateModelDlg::CreateEndLimit() const {
    const CProjectData& p = *GetProjectData();
    return std::max(p.GetModel_Create_Max(), p.GetModel_Create_End());
}

void CCreateModelDlg::ShowView(const tuning::ModelView& view) {
    // Filling the fields from a view must not look like an edit by the user, so their signals stay
    // blocked until this method returns.
    const QSignalBlocker blockStart(m_Start);
    const QSignalBlocker blockEnd(m_End);
    // An empty text means that the view has nothing to say about the field, which then keeps its
    // content.
    if (!view.rangeStart.empty()) m_Start->SetAcceptedText(QString::fromStdString(view.rangeStart));
    if (!view.rangeEnd.empty()) m_End->SetAcceptedText(QString::fromStdString(view.rangeEnd));
    m_End->SetUpperOf(m_Start, 0, CreateEndLimit());
    m_ErrAverage->setText(QString::fromStdString(view.errAverage));
    m_ErrLimit->setText(QString::fromStdString(view.errLimit));
    m_GoToSimulation->setEnabled(view.canMoveOn);
    for (CNumberEdit* edit : {m_Start, m_End}) {
        edit->setEnabled(view.rangeEditable);
        edit->setReadOnly(!view.rangeEditable);
    }
    m_Reset->setEnabled(view.rangeEditable);
    // Unlike the range fields, this button does not follow rangeEditable: it needs the work area
    // and either a loaded log or a shown model.
    m_Create->setEnabled(m_Step.HasWorkArea() && (view.logLoaded || view.modelShown));
}

void CCreateModelDlg::ShowRunResult(const tuning::ModelRunResult& result) {
    for (int id : result.messages) m_Messages->AppendLine(UiText(id));
    ShowView(result.view);
    RefreshCharts();
    // The message box comes last, so the page behind it already shows the texts, values and charts
    // of the run.
    if (result.saveMessageId != 0)
        Host().Ui().ShowMessageBox(LoadString(result.saveMessageId), shell::MessageIcon::Error,
                                   shell::MessageButtons::Ok);
}

void CCreateModelDlg::RefreshCharts() {
    // A local copy, because the log branch below changes its row count. With 300 log rows, a
    // comparison view of 200 rows is drawn as comparison; a comparison view of 0 rows falls back
    // to the log with rows set to 300; a view with neither comparison nor rows leaves the charts
    // empty, although the log has rows.
    tuning::ModelChartView view = m_Step.Chart();
    const long logRows = GetProjectData()->Data1().GetCount();
    if (view.comparison && view.rows > 0) {
        m_ChartMode = ModelChartMode::kComparison;
    } else if ((view.comparison || view.rows > 0) && logRows > 0) {
        // The log alone (also when an aborted run has taken the model away).
        m_ChartMode = ModelChartMode::kLog;
        view.rows = logRows;
    } else {
        m_ChartMode = ModelChartMode::kNone;
    }
    FillModelCharts(m_ChartMode, view, m_Step.ModelResponse(), *m_Charts[0], *m_Charts[1], *m_Charts[2]);
}

void CCreateModelDlg::FocusFirst() {
    // A disabled widget cannot take the focus, so the graph button stands in while the way on is
    // closed.
    if (m_GoToSimulation->isEnabled()) m_GoToSimulation->setFocus();
    else m_Graph->setFocus();
}

bool CCreateModelDlg::SaveFiles(const std::string& workFolder, const std::string& prefix) {
    // Stays false when saving throws, so the caller sees an exception as a failed save.
    bool ok = false;
    Guarded([&] { ok = project::SavePageFiles(project::kPageModel, workFolder, prefix); });
    return ok;
}

void CCreateModelDlg::Activate(int mode) {
    Guarded([&] {
        DebugTrace("START mode=%d", mode);
        const tuning::ModelRunResult a = m_Step.Activate(mode);
        // After the step's own activation and before any view is shown, the texts are set again
        // for the current unit.
        SetTexts();
        if (a.view.newLog) {
            m_Messages->Clear();
            ShowView(a.view);
            RefreshCharts();
            // Queued, so the log is loaded only once control is back in the event loop. OnLoadLog
            // therefore runs after FocusFirst below and has the last word on the focus.
            QMetaObject::invokeMethod(this, &CCreateModelDlg::OnLoadLog, Qt::QueuedConnection);
        } else if (a.ran) {
            ShowRunResult(a);
        } else {
            ShowView(a.view);
            RefreshCharts();
        }
        FocusFirst();
        DebugTrace("END");
    });
}

void CCreateModelDlg::OnLoadLog() {
    Guarded([&] {
        const tuning::ModelView view = m_Step.LoadLog();
        ShowView(view);
        RefreshCharts();
        m_Graph->setFocus();
    });
}

void CCreateModelDlg::OnReset() {
    if (m_Running || !m_Reset->isEnabled()) return;
    Guarded([&] { ShowView(m_Step.Reset()); });
}

void CCreateModelDlg::OnCreateModel() {
    // The enabled state is checked as well because the handler may be reached without a click. A
    // progress window open elsewhere also keeps a run from starting.
    if (m_Running || !m_Create->isEnabled() || CProgressDlg::AnyRunning()) return;
    Guarded([&] {
        CBusy busy(m_Running);
        // A field still being typed in counts as left.
        m_Start->Validate();
        m_End->Validate();
        std::string why;
        // StartRun checks the range before anything on the page changes: when it refuses, the
        // reason is traced and the old messages stay.
        if (!m_Step.StartRun(m_Start->IntValue(), m_End->IntValue(), &why)) {
            DebugTrace("[ERROR]%s", why.c_str());
            return;
        }
        m_Messages->Clear();
        // The thread touches the step and the project data but no widget, since widgets belong to
        // the user interface thread. An exception leaving the thread function would end the
        // program, so everything is caught inside it. Capturing `this` is sound because the
        // handler does not return before the thread is joined.
        std::thread worker([this] {
            try {
                m_Step.Compute();
            } catch (...) {
                DebugTrace("[ERROR]Exception occurs.");
                GetProjectData()->SetModelProgress(tuning::kProgressDone);   // the window must end
            }
        });
        // Whatever happens below, the worker is stopped and waited for.
        CJoinWorker join(worker, m_Step);
        const int result = RunProgressWindow(kProgressModelRun, m_Step, window(), [this] { m_Step.Abort(); });
        // The callback above aborts while the window is still open; this call covers a window that
        // ended without success in another way, so that the join below does not wait for a full
        // computation.
        if (result != kProgressOk) m_Step.Abort();
        // FinishRun uses what Compute has written, so the thread must have ended first. It also
        // leaves the guard with nothing to join.
        worker.join();
        const tuning::ModelRunResult r = m_Step.FinishRun(result != kProgressOk);
        if (r.aborted) {
            // Silent; the page stays as it was, but the run has cleared the
            // model it showed: the step closes the way on and its charts go.
            m_GoToSimulation->setEnabled(r.view.canMoveOn);
            RefreshCharts();
            return;
        }
        ShowRunResult(r);
        FocusFirst();
    });
}

void CCreateModelDlg::OnGoToSimulation() {
    if (m_Running || !m_GoToSimulation->isEnabled()) return;
    Guarded([&] {
        const tuning::MoveOnResult m = m_Step.MoveOn();
        // There are three outcomes: the switch to the simulation page, a message that says why
        // not, or neither, in which case the page simply stays.
        if (m.moved) {
            RequestSwitch(project::kPageSimulation);
            return;
        }
        if (m.messageId != 0)
            Host().Ui().ShowMessageBox(LoadString(m.messageId), shell::MessageIcon::Error, shell::MessageButtons::Ok);
    });
}

void CCreateModelDlg::OnGraphSettings() {
    if (m_Running) return;
    Guarded([&] {
        CBusy busy(m_Running);
        CCreateModelGraphSettingDlg dialog(Host().Window());
        // The charts are filled again only after OK; a cancelled dialog leaves them as they are.
        if (dialog.exec() == QDialog::Accepted) RefreshCharts();
    });
}

void CCreateModelDlg::OnConditionSettings() {
    if (m_Running) return;
    Guarded([&] {
        CBusy busy(m_Running);
        CCreateModelConditionSettingDlg dialog(Host().Window());
        // Of the three settings only the permitted error has a field on this page, so it alone is
        // refreshed, from the stored value and not from the dialog.
        if (dialog.exec() == QDialog::Accepted)
            m_ErrLimit->setText(QString::fromStdString(FormatFixed(GetProjectData()->GetErr_Average_Limit(), 1)));
    });
}

// Gives the page its own keyboard rules. Enter on a button clicks it and leaves the focus there;
// on a number field it validates and then moves on; on any other control it just moves on.
// Returning true keeps the key from the control itself, so the message area does not see Enter
// either.
bool CCreateModelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return CPage::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape is swallowed, so neither the control nor a window around the page can react to it.
    if (key->key() == Qt::Key_Escape) return true;
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return CPage::eventFilter(watched, event);
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        if (button->isEnabled()) button->click();
        return true;
    }
    // Validation comes before the focus moves, so the field is checked while it is still the
    // current one.
    if (auto* edit = qobject_cast<CNumberEdit*>(watched)) edit->Validate();
    focusNextChild();
    return true;
}

}  // namespace varnex::ui
