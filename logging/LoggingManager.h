#pragma once
// The owner of one logging run at a time (the logging page keeps one for its
// life): the sampling worker, the two log writers, the phase, the sampling
// period, the reconnect flag, the log buffers and the display series.
//
// What the owner does around a run (the logging page, CLoggingSession):
//   Display().Clear();                 // a fresh chart
//   rc = LoggingPre();                 // conditions from the store, online, AT started
//   rc = LoggingStart();               // phase 1 (or 2), worker and AT writer running
//   on phase 2:  StopAtWriter();       // the AT log is complete
//   on phase 3:  StartRisingWriter();  // the data log begins
//   on phase 5 or OnLoggingError: LoggingStop();
//   the user's STOP: LoggingStop();    // phase 4 follows when it came during phase 3
// A failed LoggingPre or LoggingStart has already left the controller safe.
// The observer must outlive the manager.

#include <atomic>

#include "logging/DisplaySeries.h"
#include "logging/LogBuffers.h"
#include "logging/LoggingCSVThread.h"
#include "logging/LoggingComThread.h"

class CLoggingManager {
public:
    // `clock` times the whole run (sampling, the service's exchanges, the log
    // time stamps) and must outlive the manager; `makeService` empty: real
    // serial ports on that clock.
    explicit CLoggingManager(ILoggingObserver* observer, varnex::IClock& clock = varnex::RealClock(),
                             ComServiceFactory makeService = {});
    // Stops every thread (the controller left safe) and deletes the service.
    ~CLoggingManager();
    CLoggingManager(const CLoggingManager&) = delete;
    CLoggingManager& operator=(const CLoggingManager&) = delete;

    // Copies the logging conditions from the store (group Log_condition),
    // wires the threads, empties the log buffers and prepares the sampling
    // worker. A run still going is stopped first. Codes of CComService.
    int LoggingPre();
    // Starts the sampling worker and, with AT, the AT log writer.
    int LoggingStart();
    // Stops, in this order, the sampling worker, the AT writer and the rising
    // writer.
    void LoggingStop();
    // The rising-phase writer (mode 3), started on phase 3.
    void StartRisingWriter();
    // The AT writer's end, on phase 2.
    void StopAtWriter();
    // The page's SKIP.
    void RequestSkip() { m_Com.RequestSkip(); }

    // A new sampling period for the run going on (the page's graph settings
    // while logging): the sampling worker's next step uses it. A value not
    // above 0 is ignored. LoggingPre sets it from the store again.
    void SetPeriodMs(int ms) {
        if (ms > 0) m_PeriodMs.store(ms);
    }

    // Stepped mode for all three threads (see CLoggingThread); set before LoggingPre.
    void SetStepped(bool stepped);
    // The run's tolerance of a bad line (silence limit, safe-stop bound); set
    // before LoggingPre, kept across runs.
    void SetLinkOptions(const LoggingLinkOptions& options) { m_Com.SetLinkOptions(options); }

    int GetPhase() const { return m_Phase.load(); }
    int GetPeriodMs() const { return m_PeriodMs.load(); }
    bool IsComRunning() const { return m_Com.IsRunning(); }
    bool IsAtWriterRunning() const { return m_AtWriter.IsRunning(); }
    bool IsRisingWriterRunning() const { return m_RisingWriter.IsRunning(); }
    bool IsAnyRunning() const { return IsComRunning() || IsAtWriterRunning() || IsRisingWriterRunning(); }
    LoggingProgress GetProgress() const { return m_Com.GetProgress(); }

    CLoggingDisplay& Display() { return m_Display; }
    CLogBuffers& Buffers() { return m_Buffers; }
    CLoggingComThread& ComThread() { return m_Com; }
    CLoggingCSVThread& AtWriter() { return m_AtWriter; }
    CLoggingCSVThread& RisingWriter() { return m_RisingWriter; }

private:
    ILoggingObserver* m_Observer;
    std::atomic<int> m_Phase{LOGGING_PHASE_NONE};
    std::atomic<int> m_PeriodMs{1000};
    std::atomic<bool> m_Reconnect{false};
    CLogBuffers m_Buffers;
    CLoggingDisplay m_Display;
    // Declared last: destroyed (and stopped) before the buffers they use.
    CLoggingComThread m_Com;
    CLoggingCSVThread m_AtWriter;
    CLoggingCSVThread m_RisingWriter;
};
