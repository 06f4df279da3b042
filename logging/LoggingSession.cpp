/*
 * Drives a run from the calling thread by queueing the workers' notifications as events and
 * reacting to them there. Relay pushes each callback into m_Events under m_EventLock; Run takes
 * the queue in batches, and Dispatch passes each event to the listener before it starts or stops a
 * writer or marks the run as over. Listener calls and writer changes therefore happen outside the
 * workers' callbacks. On a manual clock Run makes the steps and advances time itself, otherwise it
 * waits on m_EventCond. Finish stops the threads and fills in the result.
 */
#include "logging/LoggingSession.h"

#include <chrono>

#include "files/FileCSV.h"
#include "store/DebugTrace.h"

// Saved and lost records can both appear: 3 saved and 2 lost gives the saved sentence, then "; 2
// record(s) were lost". The path and first error are named once, in whichever part comes first. A
// failed open is mentioned only when no record was saved or lost.
std::string UnwrittenRecordsText(const LogWriteFacts& facts) {
    const std::string why = facts.firstError.empty() ? "" : " (" + facts.firstError + ")";
    std::string text;
    if (facts.saved > 0)
        text = std::to_string(facts.saved) + " record(s) that could not be written to " + facts.path + why +
               " were saved in " + facts.savedPath;
    if (facts.lost > 0) {
        text += text.empty() ? std::to_string(facts.lost) + " record(s) of " + facts.path + why + " were lost"
                             : "; " + std::to_string(facts.lost) + " record(s) were lost";
    }
    if (text.empty() && facts.openFailed) text = facts.path + " could not be created" + why;
    return text;
}

CLoggingSession::CLoggingSession(varnex::IClock& clock, ComServiceFactory makeService, ILoggingObserver* listener)
    : m_Clock(clock), m_Listener(listener), m_Relay(*this), m_Manager(&m_Relay, clock, std::move(makeService)) {}

CLoggingSession::CLoggingSession(varnex::CManualClock& clock, ComServiceFactory makeService,
                                 ILoggingObserver* listener)
    : CLoggingSession(static_cast<varnex::IClock&>(clock), std::move(makeService), listener) {
    m_Manual = &clock;
    m_Manager.SetStepped(true);
}

CLoggingSession::~CLoggingSession() = default;

void CLoggingSession::Relay::OnLoggingPhase(int phase) { m_Session.Push({Event::kPhase, phase, {}, {}}); }
void CLoggingSession::Relay::OnLoggingError(int code) { m_Session.Push({Event::kError, code, {}, {}}); }
void CLoggingSession::Relay::OnLoggingMessage(int messageId) { m_Session.Push({Event::kMessage, messageId, {}, {}}); }
void CLoggingSession::Relay::OnLoggingSample(const LoggingSample& sample) {
    m_Session.Push({Event::kSample, 0, sample, {}});
}
void CLoggingSession::Relay::OnLoggingWriteEvent(const LogWriteEvent& event) {
    m_Session.Push({Event::kWrite, 0, {}, event});
}

void CLoggingSession::Push(Event e) {
    {
        // The inner scope releases the lock before the notify, so the woken thread does not at
        // once block on it.
        std::lock_guard<std::mutex> lock(m_EventLock);
        m_Events.push_back(std::move(e));
    }
    m_EventCond.notify_one();
}

std::vector<CLoggingSession::Event> CLoggingSession::TakeEvents() {
    std::lock_guard<std::mutex> lock(m_EventLock);
    // Events are moved out under the lock but handled without it, so workers can go on pushing
    // while Dispatch calls the listener or waits for a writer to stop.
    std::vector<Event> out(m_Events.begin(), m_Events.end());
    m_Events.clear();
    return out;
}

bool CLoggingSession::Dispatch(const std::vector<Event>& events, LoggingRunResult& result) {
    // An ending event does not cut the batch short: the events behind it still reach the listener.
    bool over = false;
    for (const Event& e : events) {
        switch (e.kind) {
            case Event::kPhase:
                result.lastPhase = e.value;
                if (m_Listener) m_Listener->OnLoggingPhase(e.value);
                if (e.value == LOGGING_PHASE_START) {
                    m_Manager.StopAtWriter();   // the AT log is complete
                } else if (e.value == LOGGING_PHASE_RISING) {
                    m_Manager.StartRisingWriter();
                } else if (e.value == LOGGING_PHASE_EXIT) {
                    // The first recorded cause wins. After a stop request has set kStopped, a
                    // phase 5 handled in Finish does not turn the result into kCompleted.
                    if (result.end == LoggingRunResult::kNotStarted) result.end = LoggingRunResult::kCompleted;
                    over = true;
                }
                break;
            case Event::kError:
                if (m_Listener) m_Listener->OnLoggingError(e.value);
                if (result.end == LoggingRunResult::kNotStarted) {
                    result.end = LoggingRunResult::kError;
                    result.errorCode = e.value;
                }
                over = true;
                break;
            case Event::kMessage:
                result.messages.push_back(e.value);
                if (m_Listener) m_Listener->OnLoggingMessage(e.value);
                break;
            case Event::kSample:
                if (m_Listener) m_Listener->OnLoggingSample(e.sample);
                break;
            case Event::kWrite:
                if (m_Listener) m_Listener->OnLoggingWriteEvent(e.write);
                break;
        }
    }
    return over;
}

void CLoggingSession::Finish(LoggingRunResult& result) {
    // The writers must have ended before their facts are read below, or records written during the
    // stop would be missing from the counts.
    m_Manager.LoggingStop();
    // Notifications of the stop itself (phase 4, messages).
    Dispatch(TakeEvents(), result);
    const LogWriteFacts at = m_Manager.AtWriter().GetFacts();
    const LogWriteFacts data = m_Manager.RisingWriter().GetFacts();
    // An empty path means this writer has no file to report, so the result keeps its defaults.
    if (!at.path.empty()) {
        result.atLogPath = at.path;
        result.atRecords = at.written;
        result.atLog = at;
    }
    if (!data.path.empty()) {
        result.dataLogPath = data.path;
        result.dataRecords = data.written;
        result.dataLog = data;
    }
    // Saved records count as failures too, since they are not in the log itself: 2 saved and 1
    // lost make 3.
    result.writeFailures = result.atLog.saved + result.atLog.lost + result.dataLog.saved + result.dataLog.lost;
    result.fileOpenFailed = result.atLog.openFailed || result.dataLog.openFailed;
    result.repeatedSamples = m_Manager.ComThread().GetRepeatedSamples();
    result.safeStop = m_Manager.ComThread().GetSafeStop();
}

void CLoggingSession::Step() {
    // Sampling comes first so that the writers can handle a new sample in the same round.
    m_Manager.ComThread().Step();
    m_Manager.AtWriter().Step();
    m_Manager.RisingWriter().Step();
}

LoggingRunResult CLoggingSession::Run() {
    LoggingRunResult result;
    // Drops events left from an earlier Run, so that an old phase 5 cannot end this one.
    TakeEvents();
    m_Manager.Display().Clear();

    int rc = m_Manager.LoggingPre();
    if (rc == 0) {
        rc = m_Manager.LoggingStart();
        if (rc != 0) result.preFailed = false;
    } else {
        result.preFailed = true;
    }
    if (rc != 0) {
        result.code = rc;
        result.end = LoggingRunResult::kNotStarted;
        Dispatch(TakeEvents(), result);
        // A failed start has left the controller safe; this only tidies up.
        m_Manager.LoggingStop();
        Dispatch(TakeEvents(), result);
        // Set again because an error event in either Dispatch may have changed the end to kError;
        // a failed start is reported as kNotStarted with its own code.
        result.end = LoggingRunResult::kNotStarted;
        result.code = rc;
        result.safeStop = m_Manager.ComThread().GetSafeStop();
        m_bStopRequested.store(false);
        return result;
    }

    // Taken after the start, so the time spent preparing does not count towards the limit.
    const std::int64_t startMs = m_Clock.NowMs();
    bool over = false;
    if (m_bStopRequested.load()) {
        // Stopped while the run was being prepared or started.
        Dispatch(TakeEvents(), result);
        result.end = LoggingRunResult::kStopped;
        over = true;
    }
    while (!over) {
        if (m_Manual) {
            Step();
        } else {
            // The lock lasts only for this block. TakeEvents locks the same non-recursive mutex,
            // so it must be free again by then.
            std::unique_lock<std::mutex> lock(m_EventLock);
            // Real time: the stop flag from a signal handler is seen within 100 ms.
            m_EventCond.wait_for(lock, std::chrono::milliseconds(100), [this] { return !m_Events.empty(); });
        }
        // Events come before the stop flag and the time limit: a phase 5 in this batch gives
        // kCompleted even if a stop was requested meanwhile.
        over = Dispatch(TakeEvents(), result);
        if (!over && m_bStopRequested.load()) {
            result.end = LoggingRunResult::kStopped;
            over = true;
        }
        // Starting at 5000 with a limit of 60000, the run ends at the first check at or after
        // 65000. A limit of 0 or less disables the test.
        if (!over && m_TimeLimitMs > 0 && m_Clock.NowMs() - startMs >= m_TimeLimitMs) {
            DebugTrace("Logging session time limit reached.");
            result.end = LoggingRunResult::kStopped;
            result.timeLimitHit = true;
            over = true;
        }
        if (!over && m_Manual) {
            // On to the next step of the sampling worker.
            const int interval = m_Manager.ComThread().GetInterval();
            // Moves by at least 1 ms, since with an interval of 0 virtual time would stand still
            // and the limit could not be reached.
            m_Manual->Advance(interval > 0 ? interval : 1);
        }
    }
    Finish(result);
    m_bStopRequested.store(false);
    return result;
}
