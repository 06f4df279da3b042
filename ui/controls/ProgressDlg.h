#pragma once
// The small modal window behind which every long operation of the pages
// runs: a title, one line of text, optionally a progress bar and optionally
// an abort button. The progress thread (CProgressThread) asks the page's
// IProgress every 100 ms, hands the value to the window and, when the work
// reports 100, asks the window to end with kProgressOk. The user ends it
// with kProgressCancel (abort button, Escape, the close box), but only where
// abort is allowed; without abort the window cannot be closed by the user
// and Enter and Escape are swallowed. Enter never ends the window.
//
// The window ends exactly once: whichever of "work done" and "abort" comes
// first decides the result; the later one changes nothing.
//
// Most runs end within milliseconds, so exec() keeps the window hidden for
// a short delay (kProgressShowDelayMs) and shows it only if the work has not
// ended by then. During that delay the call is just as modal: user input to
// every window is discarded (as a modal window would block it), while timers
// and queued signals are delivered. A run that ends during the delay returns
// its result without the window ever appearing.
//
// Most callers use RunProgressWindow (ProgressRun.h), which follows the
// whole calling order.

#include <QDialog>
#include <QString>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QEventLoop;

namespace varnex::ui {

// Results of a modal run.
inline constexpr int kProgressBusy = 0;     // refused: another progress window is running
inline constexpr int kProgressOk = 1;       // the work reported 100
inline constexpr int kProgressCancel = 2;   // the user aborted
inline constexpr int kProgressShowDelayMs = 300;

// Alignment of the message line.
inline constexpr int kTextLeft = 0;
inline constexpr int kTextCentre = 1;
inline constexpr int kTextRight = 2;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    CProgressDlg(const QString& title, const QString& message, int textStyle, bool showBar, QWidget* parent,
                 bool allowAbort);
    ~CProgressDlg() override;

    // Runs the window modally (see above) and returns kProgressOk or
    // kProgressCancel; returns the result at once when the window has
    // already ended.
    int exec() override;
    // How long exec() keeps the window hidden; 0 shows it at once.
    void SetShowDelay(int milliseconds) { m_ShowDelayMs = milliseconds; }

    // Any thread: the last value of the progress query (the bar follows it).
    void SetPercent(int percent) { m_Percent.store(percent); }
    int Percent() const { return m_Percent.load(); }

    // Any thread: asks the window (queued) to end with kProgressOk.
    void PostWorkDone();

    bool Ended() const { return m_Ended; }
    int EndResult() const { return m_EndResult; }
    bool AllowAbort() const { return m_AllowAbort; }
    // Whether the window has been on screen in this run.
    bool WasShown() const { return m_WasShown; }
    // True while a progress window runs modally (UI thread).
    static bool AnyRunning() { return s_Running > 0; }

    QLabel* MessageLabel() const { return m_Text; }
    QProgressBar* Bar() const { return m_Bar; }
    QPushButton* AbortButton() const { return m_Abort; }

public slots:
    // End with kProgressOk / kProgressCancel, once (UI thread).
    void OnWorkDone();
    void OnAbort();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void End(int result);
    void UpdateBar();

    QLabel* m_Text = nullptr;
    QProgressBar* m_Bar = nullptr;
    QPushButton* m_Abort = nullptr;
    bool m_ShowBar;
    bool m_AllowAbort;
    std::atomic<int> m_Percent{0};
    // Both end paths run on the UI thread, so a plain flag keeps the window
    // from being ended twice.
    bool m_Ended = false;
    int m_EndResult = 0;
    bool m_WasShown = false;
    int m_ShowDelayMs = kProgressShowDelayMs;
    int m_BarTimer = 0;
    QEventLoop* m_HiddenLoop = nullptr;   // the loop of the delay, while it runs
    static int s_Running;
};

}  // namespace varnex::ui
