/*
 * Moves the slow work of a run off the caller's thread: each operation becomes a closure that Post
 * queues to a worker object, and Start and Stop answer by signal. In the other direction the
 * Relay, given to the manager as its observer, turns callbacks into signals. A start passes
 * through port choice, preparation and the start itself, and the first step that fails ends it.
 */
#include "ui/pages/LoggingRun.h"

#include "store/DebugTrace.h"

namespace varnex::ui {

// Hands the worker's notifications on as signals: queued to the receivers,
// which live on another thread, and back at once.
class CLoggingRun::Relay : public ILoggingObserver {
public:
    explicit Relay(CLoggingRun& run) : m_Run(run) {}
    void OnLoggingPhase(int phase) override { emit m_Run.phaseChanged(phase); }
    void OnLoggingError(int code) override { emit m_Run.errorReported(code); }
    void OnLoggingMessage(int messageId) override { emit m_Run.messageReported(messageId); }
    // Samples come from the sampling worker only; a change of their being
    // measured is passed on, not every sample.
    void OnLoggingSample(const LoggingSample& sample) override {
        // The remembered state begins as true, so a run whose first sample is fresh sends nothing,
        // while a first sample that is not fresh is reported at once.
        if (sample.fresh == m_Measured) return;
        m_Measured = sample.fresh;
        const LocalTime& t = sample.localTime;
        emit m_Run.measuringChanged(sample.fresh, QStringLiteral("%1:%2:%3")
                                                      .arg(t.hour, 2, 10, QLatin1Char('0'))
                                                      .arg(t.minute, 2, 10, QLatin1Char('0'))
                                                      .arg(t.second, 2, 10, QLatin1Char('0')));
    }
    void OnLoggingWriteEvent(const LogWriteEvent& event) override { emit m_Run.writeEvent(event); }
    // Before a run (no sampling worker is running then).
    void Reset() { m_Measured = true; }

private:
    CLoggingRun& m_Run;
    bool m_Measured = true;
};

LoggingLine LoggingLineOf(CControllerLine& line) {
    LoggingLine run;
    run.clock = &line.Clock();
    run.makeService = line.ServiceFactory();
    run.selectPort = [&line] { return line.SelectPort(); };
    return run;
}

CLoggingRun::CLoggingRun(LoggingLine line, QObject* parent)
    : QObject(parent), m_Line(std::move(line)), m_Relay(std::make_unique<Relay>(*this)) {
    // A queued signal stores copies of its arguments, so Qt has to know this type before
    // writeEvent can cross threads.
    qRegisterMetaType<LogWriteEvent>();
    // Has to come before the manager is built, because the next line dereferences the pointer, as
    // StartNow and Clock() do later.
    if (m_Line.clock == nullptr) m_Line.clock = &RealClock();
    m_Manager = std::make_unique<CLoggingManager>(m_Relay.get(), *m_Line.clock, m_Line.makeService);
    m_Thread.setObjectName(QStringLiteral("logging run"));
    // Created without a parent, since Qt does not move an object that has one to another thread;
    // the finished signal deletes it instead.
    m_Worker = new QObject;
    m_Worker->moveToThread(&m_Thread);
    connect(&m_Thread, &QThread::finished, m_Worker, &QObject::deleteLater);
    m_Thread.start();
}

CLoggingRun::~CLoggingRun() {
    // Operations still queued run first; the last one ends the thread.
    Post([this] { m_Thread.quit(); });
    // Once this returns, no queued operation can still be using the manager, so it can be
    // destroyed on the calling thread.
    m_Thread.wait();
    // A run still going ends here, with the controller left safe.
    m_Manager.reset();
}

void CLoggingRun::Post(std::function<void()> work) {
    // Counted before queueing, so Busy() covers the waiting time too. It drops only after the
    // work, so a receiver of started() may still see Busy() true for a moment.
    ++m_Pending;
    QMetaObject::invokeMethod(
        m_Worker,
        [this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                DebugTrace("[ERROR]Exception occurs.");
            }
            --m_Pending;
        },
        Qt::QueuedConnection);
}

void CLoggingRun::Start() {
    Post([this] {
        // Post would swallow an exception without any answer, so it is caught here first; the
        // receiver gets kPreFailed with -9999 whichever step threw.
        try {
            StartNow();
        } catch (...) {
            DebugTrace("[ERROR]Exception occurs.");
            emit started(kPreFailed, -9999);
        }
    });
}

SafeStopReport CLoggingRun::SafeStop() const { return m_Manager->ComThread().GetSafeStop(); }

long CLoggingRun::RepeatedSamples() const { return m_Manager->ComThread().GetRepeatedSamples(); }

void CLoggingRun::StartNow() {
    m_Relay->Reset();
    if (m_Line.selectPort) {
        const int rc = m_Line.selectPort();
        if (rc != 0) {
            DebugTrace("[ERROR] SelectCablePort() return=%d", rc);
            emit started(kPortFailed, rc);
            return;
        }
    }
    int rc = m_Manager->LoggingPre();
    if (rc != 0) {
        DebugTrace("[ERROR] LoggingPre() Return=%d", rc);
        emit started(kPreFailed, rc);
        return;
    }
    // Stored before LoggingStart, so the time is already there for whatever the start sets off; it
    // stays changed when LoggingStart fails.
    m_StartTime.store(m_Line.clock->CalendarSeconds());
    rc = m_Manager->LoggingStart();
    if (rc != 0) {
        DebugTrace("[ERROR] LoggingStart() Return=%d", rc);
        emit started(kStartFailed, rc);
        return;
    }
    emit started(kStarted, 0);
}

void CLoggingRun::Stop() {
    Post([this] {
        // LoggingStop catches its own failures; stopped() comes in any case.
        try {
            m_Manager->LoggingStop();
        } catch (...) {
            DebugTrace("[ERROR]Exception occurs.");
        }
        emit stopped();
    });
}

void CLoggingRun::SetLogFileSystem(ILogFileSystem& fs) {
    Post([this, &fs] {
        m_Manager->AtWriter().SetFileSystem(fs);
        m_Manager->RisingWriter().SetFileSystem(fs);
    });
}

void CLoggingRun::StopAtWriter() {
    Post([this] { m_Manager->StopAtWriter(); });
}

void CLoggingRun::StartRisingWriter() {
    Post([this] { m_Manager->StartRisingWriter(); });
}

}  // namespace varnex::ui
