#pragma once
// The logging page's run: the CLoggingManager (sampling worker, log writers,
// display series) and a thread of its own on which every call that talks to
// the controller is made, so that the window never waits for an exchange.
//
//   CLoggingRun run(line);
//   connect(&run, &CLoggingRun::phaseChanged, page, ..., Qt::QueuedConnection);
//   run.Start();          // port, LoggingPre, LoggingStart -> started(step, code)
//   on phase 2: run.StopAtWriter();   on phase 3: run.StartRisingWriter();
//   on phase 5, an error or the user's STOP: run.Stop();   -> stopped()
//
// Operations run one after another in the order they were asked for. The
// worker's notifications (phase, error, message) arrive as queued signals on
// the thread that owns this object; nothing of the run is called from inside
// a notification. The destructor stops a run still going (the controller is
// left safe) and waits for the thread.

#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

#include "comm/line/ControllerLine.h"
#include "logging/LoggingManager.h"

Q_DECLARE_METATYPE(LogWriteEvent)

namespace varnex::ui {

// What a run needs of the line to the controller.
struct LoggingLine {
    IClock* clock = nullptr;                  // the experiment's clock (sampling, time stamps, "now")
    ComServiceFactory makeService;            // the run's service
    std::function<int()> selectPort;          // chooses the port before the run: 0 or a failure code
};

// A run on the program's line: its experiment clock, its services and its
// port choice. The line must outlive the run.
LoggingLine LoggingLineOf(CControllerLine& line);

class CLoggingRun : public QObject {
    Q_OBJECT
public:
    // How far a start came.
    enum StartStep : int {
        kStarted = 0,        // running
        kPortFailed = 1,     // no port to use (code of the port choice)
        kPreFailed = 2,      // LoggingPre failed (code)
        kStartFailed = 3,    // LoggingStart failed (code)
    };

    explicit CLoggingRun(LoggingLine line, QObject* parent = nullptr);
    ~CLoggingRun() override;

    CLoggingDisplay& Display() { return m_Manager->Display(); }
    IClock& Clock() { return *m_Line.clock; }

    // Chooses the port, prepares and starts the run; answers with started().
    void Start();
    // Stops the run (the controller left as the run promises); answers with stopped().
    void Stop();
    void StopAtWriter();
    void StartRisingWriter();
    // The SKIP request (a flag of the sampling worker).
    void RequestSkip() { m_Manager->RequestSkip(); }
    // The file system the log writers use from the next run on (the real one
    // by default; a test's that fails as a full disk does). It must outlive
    // this object.
    void SetLogFileSystem(ILogFileSystem& fs);
    // A new sampling period for the run going on (and the next run's, from the store).
    void SetPeriodMs(int ms) { m_Manager->SetPeriodMs(ms); }
    // Calendar seconds at which the last run was started (after its preparation).
    std::int64_t StartTime() const { return m_StartTime.load(); }

    // Any thread of the run (sampling, AT writer, data writer) is running.
    bool IsAnyRunning() const { return m_Manager->IsAnyRunning(); }
    bool IsAtWriterRunning() const { return m_Manager->IsAtWriterRunning(); }
    // An operation is waiting or being carried out.
    bool Busy() const { return m_Pending.load() > 0; }
    // The manager, for what the page reads after the run (log paths, counts).
    const CLoggingManager& Manager() const { return *m_Manager; }

    // What the last safe stop achieved (of a failed start or of Stop), and
    // the samples of the last run whose values were repeated (not measured).
    SafeStopReport SafeStop() const;
    long RepeatedSamples() const;

signals:
    void phaseChanged(int phase);
    void errorReported(int code);
    void messageReported(int messageId);
    // The samples stopped being measured (the read failed and the last
    // values are repeated) or are measured again; `when` is the sample's
    // local time of day "hh:mm:ss". Sent on a change only.
    void measuringChanged(bool measured, const QString& when);
    // A log writer could not write its file, could again, or ended with
    // records that are not in it.
    void writeEvent(const LogWriteEvent& event);
    void started(int step, int code);
    void stopped();

private:
    class Relay;
    // Start's work, on the run's thread.
    void StartNow();
    // Runs `work` on the run's thread.
    void Post(std::function<void()> work);

    LoggingLine m_Line;
    std::unique_ptr<Relay> m_Relay;
    std::unique_ptr<CLoggingManager> m_Manager;
    QThread m_Thread;
    QObject* m_Worker = nullptr;   // lives on m_Thread
    std::atomic<int> m_Pending{0};
    std::atomic<std::int64_t> m_StartTime{0};
};

}  // namespace varnex::ui
