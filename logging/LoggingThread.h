#pragma once
// Base of the logging workers: a thread that calls Execute once per
// interval until it is stopped.
//
// Worker loop: Execute; while the stop flag is clear, wait for the interval
// and Execute again; once the flag is set, Execute one final time. The wait
// ends early when the worker is woken (Stop, or new data for a writer), so a
// stop never waits for a full interval. The wait runs on the run's clock.
//
// An exception escaping Execute is caught on the worker, traced and handed
// to OnExecuteFailed; the worker keeps looping until it is stopped.
//
// Stepped mode (SetStepped): Start runs no thread and the owner calls Step
// itself at the intervals, so one thread can drive a whole run, e.g. in
// virtual time on a CManualClock. Stop then makes the final step itself.

#include <atomic>
#include <mutex>
#include <thread>

#include "logging/LoggingTypes.h"
#include "platform/Clock.h"

class CLoggingThread {
public:
    explicit CLoggingThread(varnex::IClock& clock);
    // Ends the worker. Derived classes stop their own work in their destructor.
    virtual ~CLoggingThread();
    CLoggingThread(const CLoggingThread&) = delete;
    CLoggingThread& operator=(const CLoggingThread&) = delete;

    // One step; nothing in the base.
    virtual void Execute() {}
    // Stores the receiver of notifications; 0.
    virtual int Prepare(ILoggingObserver* observer);
    // Starts the worker unless one runs; 0, or -9999 when no thread could be made.
    virtual int Start();
    // Ends the worker and waits for it ("No thread handle." when none runs).
    virtual void Stop();

    // A worker has been started and not yet ended by Stop.
    bool IsRunning() const;
    // Stepped mode; set only while no worker runs.
    void SetStepped(bool stepped) { m_bStepped = stepped; }
    bool IsStepped() const { return m_bStepped; }
    // One step as the worker makes it (exceptions caught); stepped mode only.
    void Step();
    // Milliseconds between two steps (1000 after construction).
    void SetInterval(int ms) { m_Interval.store(ms < 0 ? 0 : ms); }
    int GetInterval() const { return m_Interval.load(); }
    varnex::IClock& Clock() { return m_Clock; }

protected:
    // Base Start and Stop, for the derived operations.
    int StartWorker();
    void EndWorker();
    // Ends the current wait at once.
    void Wake() { m_Wake.Set(); }
    varnex::CWakeEvent& WakeEvent() { return m_Wake; }
    bool OnWorkerThread() const;
    // Called on the worker after Execute threw.
    virtual void OnExecuteFailed() {}

    varnex::IClock& m_Clock;
    ILoggingObserver* m_Observer = nullptr;

private:
    void WorkerLoop();
    void RunExecute();

    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_Interval{1000};
    bool m_bStepped = false;
    varnex::CWakeEvent m_Wake;
    // Held for the whole of StartWorker and EndWorker: one caller at a time
    // starts or ends the worker; m_Thread is touched only under it.
    std::mutex m_LifeLock;
    std::thread m_Thread;
    // Guards the two fields below, which any thread may read at any time.
    mutable std::mutex m_StateLock;
    bool m_bRunning = false;
    std::thread::id m_WorkerId;
};
