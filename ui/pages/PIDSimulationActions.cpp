// The simulation page's actions: a run behind the progress window, record,
// the graph and condition dialogs, the AT simulation, writing the settings
// and the zoom window. Each one asks the simulation step what to do and
// shows its outcome.

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <thread>

#include "resources/StringTable.h"
#include "store/Store.h"
#include "ui/controls/ProgressDlg.h"
#include "ui/controls/ProgressRun.h"
#include "ui/controls/ProgressThread.h"
#include "ui/pages/PIDSimConditionSettingDlg.h"
#include "ui/pages/PIDSimExpansionDlg.h"
#include "ui/pages/PIDSimGraphSettingDlg.h"
#include "ui/pages/PIDSimulationDlg.h"
#include "ui/pages/SimText.h"
#include "ui/shell/ShellUi.h"
#include "ui/shell/UiText.h"

namespace varnex::pages {

using shell::MessageButtons;
using shell::MessageIcon;

namespace {

// Runs `work` on a worker thread behind a progress window made from
// `look` (texts, bar, abort), whose progress thread asks `progress`. The worker ends the window
// as soon as it has finished (the progress thread would notice only at its
// next query); an abort calls `abort` to stop the worker. Returns after both
// threads have ended: kProgressOk, kProgressCancel, or kProgressBusy when
// another progress window is running (nothing was started).
template <class Work>
int RunBehindProgress(const ui::ProgressWindowSpec& look, tuning::IProgress& progress, QWidget* parent, Work work,
                      const std::function<void()>& abort) {
    if (ui::CProgressDlg::AnyRunning()) return ui::kProgressBusy;
    ui::CProgressDlg window(ui::UiText(look.titleId), ui::UiText(look.messageId), look.textStyle, look.showBar,
                            parent, look.allowAbort);
    ui::CProgressThread poller(window, progress);
    std::thread worker([&window, &work] {
        work();
        window.PostWorkDone();
    });
    poller.Start();
    const int result = window.exec();
    if (result == ui::kProgressCancel) abort();
    // The poller may be in its pause between two queries: it ends at once.
    poller.Stop();
    worker.join();
    poller.Wait();
    return result;
}

}  // namespace

// ------------------------------------------------------------------ run

bool CPIDSimulationDlg::RequestRun() {
    if (ui::CProgressDlg::AnyRunning()) return false;
    if (!m_Step.BeginRun()) return false;   // a run is in progress
    const QPointer<QWidget> focus = QApplication::focusWidget();
    for (QSlider* slider : m_Sliders) slider->setEnabled(false);
    ApplyMessages({{tuning::kMsgSimulationStopped, tuning::kMsgAtFailed}, {}});
    const int result = RunBehindProgress(
        ui::kProgressSimulationRun, m_Step, window(), [this] { m_Step.Compute(); }, [this] { m_Step.Abort(); });
    const tuning::RunRecord record = m_Step.FinishRun(result == ui::kProgressCancel);
    ApplyMessages(record.messages);
    ShowColumns(record.columns);   // the sliders' enabled states come back with them
    if (focus) focus->setFocus();
    RedrawCharts();
    // The run's files once the page is quiet (another run restarts the wait).
    if (m_Step.RunFilesPending())
        m_RunFilesTimer->start();
    else
        m_RunFilesTimer->stop();
    emit runFinished(record.ok);
    return true;
}

void CPIDSimulationDlg::SavePendingRunFiles() {
    m_RunFilesTimer->stop();
    if (ui::CProgressDlg::AnyRunning()) {
        // Not under a progress window: the next quiet moment.
        if (m_Step.RunFilesPending()) m_RunFilesTimer->start();
        return;
    }
    const int messageId = m_Step.SaveRunFiles();
    if (messageId != 0) Host().Ui().ShowMessageBox(LoadString(messageId), MessageIcon::Error, MessageButtons::Ok);
}

// ---------------------------------------------------------------- record

void CPIDSimulationDlg::OnRecord() {
    if (ui::CProgressDlg::AnyRunning()) return;
    const tuning::RecordResult r = m_Step.Record();
    ShowColumn(kRecorded, r.recorded);
    RedrawCharts();
    if (r.saveMessageId != 0)
        Host().Ui().ShowMessageBox(LoadString(r.saveMessageId), MessageIcon::Error, MessageButtons::Ok);
}

// --------------------------------------------------------------- dialogs

void CPIDSimulationDlg::OnGraphSettings() {
    if (ui::CProgressDlg::AnyRunning()) return;
    CPIDSimGraphSettingDlg dialog(window());
    if (dialog.exec() != QDialog::Accepted) return;
    const CPIDSimGraphSettingDlg::Values v = dialog.Entered();
    tuning::GraphRanges g;
    g.pvMin = v.pvMin;
    g.pvMax = v.pvMax;
    g.mvMin = v.mvMin;
    g.mvMax = v.mvMax;
    g.timeMin = v.timeMin;
    g.timeMax = v.timeMax;
    // A new time span is a new run; the axes alone only redraw.
    if (m_Step.ApplyGraphDialog(g, dialog.TimeMaxAtOpening())) RequestRun();
    RedrawCharts();
}

void CPIDSimulationDlg::OnConditionSettings() {
    if (ui::CProgressDlg::AnyRunning()) return;
    CPIDSimConditionSettingDlg dialog(window());
    if (dialog.exec() != QDialog::Accepted) return;
    const tuning::ConditionChange change = m_Step.ApplyConditionDialog(dialog.Entered(), dialog.AtOpening());
    const tuning::ConditionsOutcome o = m_Step.AfterConditions(change);
    ApplyMessages(o.messages);
    SetWriteEnabled(o.writeEnabled);
    ShowColumns(o.columns);   // settling times of a new stable range; the MV row's label
    if (o.runNeeded) RequestRun();
    RedrawCharts();
}

// -------------------------------------------------------------------- AT

void CPIDSimulationDlg::OnAt() {
    if (ui::CProgressDlg::AnyRunning()) return;
    ApplyMessages(m_Step.BeginAt());
    const int result = RunBehindProgress(
        ui::kProgressAtSimulation, m_Step, window(), [this] { m_Step.ComputeAt(); }, [this] { m_Step.AbortAt(); });
    if (result == ui::kProgressBusy) return;
    const tuning::AtOutcome o = m_Step.FinishAt(result == ui::kProgressCancel);
    ApplyMessages(o.messages);
    if (!o.applied) return;
    // The proposal moves the sliders (their ranges widened where needed) and
    // is simulated at once.
    ShowColumn(kCurrent, tuning::ColumnOf(GetProjectData()->NowRun().GetResult(), GetSettingData()->GetID_TIME_UNIT()));
    ShowSliders(o.sliders);
    RequestRun();
}

// ----------------------------------------------------------------- write

void CPIDSimulationDlg::OnWriteSettings() {
    if (ui::CProgressDlg::AnyRunning()) return;
    shell::IShellUi& ui = Host().Ui();
    if (ui.ShowMessageBox(LoadString(ids::kAskWrite), MessageIcon::Question, MessageButtons::OkCancel) !=
        project::kAnswerOk)
        return;
    m_Step.BeginWrite(m_Line);
    ui::RunProgressWindow(ui::kProgressWriteSimSettings, m_Step, window());
    const tuning::WriteOutcome& w = m_Step.LastWrite();
    if (w.messageId != 0) ui.ShowMessageBox(LoadString(w.messageId), MessageIcon::Information, MessageButtons::Ok);
    m_Write->setFocus();
}

// ------------------------------------------------------------------ zoom

void CPIDSimulationDlg::OnZoomWindow(double timeMin, double timeMax, double pvMin, double pvMax) {
    SetZoomMode(false);
    if (!(timeMax > timeMin) || !(pvMax > pvMin)) return;
    CPIDSimExpansionDlg dialog(timeMin, timeMax, pvMin, pvMax, m_RecordedCheck->isChecked(), m_BaseCheck->isChecked(),
                               window());
    dialog.exec();
}

}  // namespace varnex::pages
