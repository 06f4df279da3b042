#pragma once
// The logging page: the set points and options of the logging experiment,
// START / STOP / SKIP of a run with the phase display and the live charts,
// or a stored log file loaded and looked at; then the button that moves on
// to model creation.
//
// A run: START asks the save prompt (when a log would be overwritten) and
// 18003, takes the page lock (tabs, menu and close box off) and starts the
// run on its own thread (CLoggingRun); the worker's phases come back as
// queued signals and drive the labels and the log writers; phase 5, STOP
// (after 18004) or an error ends it, which leaves the controller as the run
// promises (stopped as configured, AT cancelled, write enable as found)
// before the lock is released. The window never waits for the controller.
//
// The window-free rules are in LoggingPageRules.h, the charts in
// ui/controls/LoggingChartPanel.h, the graph settings dialog in
// LoggingGraphSettingDlg.h.

#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "ui/controls/LoggingChartMath.h"
#include "ui/pages/LoggingRun.h"
#include "ui/shell/PageHost.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnex::logpage {
struct ControlState;
}

namespace varnex::ui {

class CLoggingChartPanel;
class CMessageArea;
class CNumberEdit;
class CStaticEx;

class CLoggingDlg : public CPage {
    Q_OBJECT
public:
    enum class RunState { kIdle, kStarting, kRunning, kStopping };

    CLoggingDlg(CPageHost& host, LoggingLine line, QWidget* parent);
    ~CLoggingDlg() override;

    // ITabDlg
    bool SaveFiles(const std::string& workFolder, const std::string& prefix) override;
    void Activate(int mode) override;
    void Deactivate(int) override {}
    void RetranslateUi() override;

    // The file dialog of Browse: true with the chosen path. Default (also
    // after an empty chooser): an open dialog with the filter "LOG Files (*.*)".
    using LogFileChooser = std::function<bool(QWidget* parent, QString& path)>;
    void SetLogFileChooser(LogFileChooser chooser);

    // Starts a run without the questions of START (the save prompt and
    // 18003); false when the page cannot start one now.
    bool StartRun();

    // Loads and shows a log file (Browse's work after the dialog): false
    // with message 18000 when it cannot be read or holds no record.
    bool ShowLogFile(const QString& path);

    RunState State() const { return m_State; }
    int LastPhase() const { return m_LastPhase; }
    bool LogFileLoaded() const { return m_LogLoaded; }
    const logchart::LoggingView& View() const { return m_View; }
    CLoggingRun& Run() { return *m_Run; }
    bool TimerActive() const { return m_Timer.isActive(); }

    QPushButton* ModelButton() const { return m_ModelButton; }
    QPushButton* GraphButton() const { return m_GraphButton; }
    QPushButton* BrowseButton() const { return m_Browse; }
    QPushButton* StartButton() const { return m_StartButton; }
    QPushButton* StopButton() const { return m_StopButton; }
    QPushButton* SkipButton() const { return m_SkipButton; }
    QCheckBox* AtBox() const { return m_AtBox; }
    QCheckBox* StopControlBox() const { return m_StopControlBox; }
    CNumberEdit* SpAtEdit() const { return m_SpAt; }
    CNumberEdit* SpStartEdit() const { return m_SpStart; }
    CNumberEdit* SpRisingEdit() const { return m_SpRising; }
    QLineEdit* LogFileBox() const { return m_LogPath; }
    CStaticEx* PhaseLabel(int index) const { return m_PhaseLabels[static_cast<size_t>(index)]; }
    CLoggingChartPanel* Charts() const { return m_Charts; }
    // The run's notices: samples not measured, log files that cannot be
    // written, the controller's state after the stop.
    CMessageArea* Messages() const { return m_Messages; }

public slots:
    // The one-second timer's work: "now" from the run's clock, the time
    // axis at the live end unless scrolled, the charts repainted.
    void OnTimer();
    void OnStart();
    void OnStop();
    void OnSkip();
    void OnBrowse();
    void OnGraphSettings();
    void OnModelButton();

signals:
    // The run has ended and the page is at rest again (tests, screenshots).
    void runEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void ShowConditions();
    // Enables the buttons, boxes and set points as given; no phase label lit.
    void ApplyControls(const logpage::ControlState& c);
    void ApplyIdleControls();
    void ApplyRunControls(bool idle);
    void SetPhaseLabels(int highlighted);
    void ResetConditionsToDefaults();
    void ShowWorkFolderLog();
    // The time axis again from the view's start and now time, at the live
    // end (never left of the start).
    void ResetTimeAxis();
    void RefreshCharts();
    // Writes the pending entries and the boxes into the store (START).
    void CommitRunInputs();
    void BeginStop();
    void FinishRun();

    void OnStarted(int step, int code);
    void OnPhase(int phase);
    void OnError(int code);
    void OnMessage(int messageId);
    void OnStopped();
    void OnMeasuring(bool measured, const QString& when);
    void OnWriteEvent(const LogWriteEvent& event);
    // The controller's state after the stop and the samples not measured,
    // in the message area; the reason of an error end in a box.
    void ReportRunEnd();
    void Notice(const std::string& text);
    void OnScroll(int code, int thumbPosition);
    void OnTimeBarResized();

    std::unique_ptr<CLoggingRun> m_Run;
    logchart::LoggingView m_View;
    QTimer m_Timer;
    RunState m_State = RunState::kIdle;
    bool m_StopAfterStart = false;
    int m_EndError = 0;            // the first error that ended the run (0: none)
    bool m_Busy = false;           // a handler with a modal box is running
    bool m_WaitCursor = false;
    int m_LastPhase = 0;
    bool m_LogLoaded = false;
    bool m_Initialised = false;
    int m_TimeBarWidth = 0;
    LogFileChooser m_ChooseLogFile;

    QPushButton* m_ModelButton = nullptr;
    QPushButton* m_GraphButton = nullptr;
    QLabel* m_LogFileLabel = nullptr;
    QLineEdit* m_LogPath = nullptr;
    QPushButton* m_Browse = nullptr;
    QLabel* m_Hint = nullptr;
    QPushButton* m_StartButton = nullptr;
    QPushButton* m_StopButton = nullptr;
    QPushButton* m_SkipButton = nullptr;
    QLabel* m_SpCaption = nullptr;
    QLabel* m_Unit = nullptr;
    std::array<CStaticEx*, 4> m_PhaseLabels{};
    QCheckBox* m_AtBox = nullptr;
    CNumberEdit* m_SpAt = nullptr;
    CNumberEdit* m_SpStart = nullptr;
    CNumberEdit* m_SpRising = nullptr;
    QCheckBox* m_StopControlBox = nullptr;
    CLoggingChartPanel* m_Charts = nullptr;
    CMessageArea* m_Messages = nullptr;
};

}  // namespace varnex::ui
