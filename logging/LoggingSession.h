#pragma once
// One whole logging experiment, driven to its end from the calling thread:
// what the logging page does around a run, without a window. Used by
// `varnex-cli log` and by anything else that runs an experiment in-process.
//
//   CScaledClock clock(100);                       // 100 x faster (emulator)
//   CLoggingSession session(clock, makeService, &printer);
//   LoggingRunResult r = session.Run();            // blocks until the run ends
//
// The store supplies the conditions (Log_condition group: LogInterval,
// ATDataFlg, SP_AT, SP_Start, SP_Rising, StopControl), the input type and
// ID_TIME_UNIT, the work folder and the project prefix.
//
// Run reacts to the notifications as the page does: phase 2 ends the AT log,
// phase 3 starts the data log, phase 5 or an error ends the run, and
// RequestStop (the user's STOP, also from a signal handler) stops it. The
// listener gets every notification on the calling thread, in order; a log
// file that cannot be written is told at once (OnLoggingWriteEvent), and the
// result carries what the writers met.
//
// On a CManualClock the session runs stepped: no worker threads; it makes
// each step itself and moves the clock on to the next, so a run of hours of
// controller time takes milliseconds and is exactly repeatable.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "logging/LoggingManager.h"

struct LoggingRunResult {
    enum End {
        kNotStarted,   // LoggingPre or LoggingStart failed (code)
        kCompleted,    // phase 5
        kStopped,      // RequestStop or the time limit
        kError,        // errorCode: a set-point write refused, the worker failed, the controller
                       // silent for the silence limit (kComControllerSilent), another device (-12)
                       // or a restarted controller (kComControllerChanged) after a reconnect
    };
    End end = kNotStarted;
    int code = 0;         // code of LoggingPre / LoggingStart when not started
    bool preFailed = false;   // the failing call was LoggingPre (else LoggingStart)
    int errorCode = 0;    // OnLoggingError's code
    bool timeLimitHit = false;
    int lastPhase = LOGGING_PHASE_NONE;
    std::vector<int> messages;      // OnLoggingMessage ids, in order
    std::string atLogPath;          // "" when no AT log was written
    std::string dataLogPath;        // "" when the run did not reach phase 3
    long atRecords = 0;
    long dataRecords = 0;
    // What each log writer met: failed writes, records written late, the
    // file holding what never reached the log, records lost.
    LogWriteFacts atLog;
    LogWriteFacts dataLog;
    long writeFailures = 0;         // records that are not in the log files (saved elsewhere or lost)
    bool fileOpenFailed = false;    // a log file could not be created
    // Samples whose values were repeated from the sample before because the
    // read failed (not measured; they are in the logs and the live output
    // marks them, LoggingSample::fresh).
    long repeatedSamples = 0;
    // What the safe stop at the end (or after a failed start) achieved, per
    // safety command; made = false when none was needed (nothing online).
    // A caller reports "AT cancelled" only for kAcknowledged and treats
    // any kFailed as a failed run.
    SafeStopReport safeStop;
};

// What a log writer's file lacks at the end, in one line: how many records
// could not be written, where they were saved, how many were lost, or that
// the file could not be created ("" when the file holds every record).
std::string UnwrittenRecordsText(const LogWriteFacts& facts);

class CLoggingSession {
public:
    // Threaded run on `clock` (real or scaled). `makeService` empty: real
    // serial ports. `listener` may be null.
    CLoggingSession(varnex::IClock& clock, ComServiceFactory makeService = {},
                    ILoggingObserver* listener = nullptr);
    // Stepped run in virtual time on `clock`.
    CLoggingSession(varnex::CManualClock& clock, ComServiceFactory makeService = {},
                    ILoggingObserver* listener = nullptr);
    ~CLoggingSession();
    CLoggingSession(const CLoggingSession&) = delete;
    CLoggingSession& operator=(const CLoggingSession&) = delete;

    // Ends the run with RequestStop's effect after this much clock time from
    // its start (0: no limit).
    void SetTimeLimitMs(std::int64_t ms) { m_TimeLimitMs = ms; }
    // The run's tolerance of a bad line (silence limit, safe-stop bound).
    void SetLinkOptions(const LoggingLinkOptions& options) { m_Manager.SetLinkOptions(options); }

    // Prepares, starts and drives the run until it has ended and every
    // thread has stopped.
    LoggingRunResult Run();

    // Stops the run as the user's STOP does. Only sets a flag: safe from any
    // thread and from a signal handler. A request made before or during the
    // start ends the run as soon as it has started; the flag is cleared when
    // Run returns.
    void RequestStop() { m_bStopRequested.store(true); }
    // The page's SKIP (a flag of the sampling worker; safe from any thread).
    void RequestSkip() { m_Manager.RequestSkip(); }

    CLoggingManager& Manager() { return m_Manager; }

private:
    struct Event {
        enum Kind { kPhase, kError, kMessage, kSample, kWrite } kind;
        int value = 0;
        LoggingSample sample;
        LogWriteEvent write;
    };
    class Relay : public ILoggingObserver {
    public:
        explicit Relay(CLoggingSession& s) : m_Session(s) {}
        void OnLoggingPhase(int phase) override;
        void OnLoggingError(int code) override;
        void OnLoggingMessage(int messageId) override;
        void OnLoggingSample(const LoggingSample& sample) override;
        void OnLoggingWriteEvent(const LogWriteEvent& event) override;

    private:
        CLoggingSession& m_Session;
    };

    void Push(Event e);
    std::vector<Event> TakeEvents();
    // Hands the events to the listener and reacts to them; true once the run is over.
    bool Dispatch(const std::vector<Event>& events, LoggingRunResult& result);
    void Finish(LoggingRunResult& result);
    void Step();   // one stepped round: the sampling step, then the writers

    varnex::IClock& m_Clock;
    varnex::CManualClock* m_Manual = nullptr;
    ILoggingObserver* m_Listener;
    std::int64_t m_TimeLimitMs = 0;
    std::atomic<bool> m_bStopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop must be safe in a signal handler");

    std::mutex m_EventLock;
    std::condition_variable m_EventCond;
    std::deque<Event> m_Events;

    Relay m_Relay;
    CLoggingManager m_Manager;   // last: stopped before the queue goes
};
