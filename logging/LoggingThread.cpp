#include "logging/LoggingThread.h"

#include <system_error>

#include "store/DebugTrace.h"

CLoggingThread::CLoggingThread(varnex::IClock& clock) : m_Clock(clock) {}

CLoggingThread::~CLoggingThread() { EndWorker(); }

int CLoggingThread::Prepare(ILoggingObserver* observer) {
    m_Observer = observer;
    return 0;
}

int CLoggingThread::Start() { return StartWorker(); }

void CLoggingThread::Stop() { EndWorker(); }

bool CLoggingThread::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_bRunning;
}

bool CLoggingThread::OnWorkerThread() const {
    std::lock_guard<std::mutex> lock(m_StateLock);
    return m_bRunning && m_WorkerId == std::this_thread::get_id();
}

void CLoggingThread::Step() {
    if (m_bStepped && IsRunning()) RunExecute();
}

int CLoggingThread::StartWorker() {
    if (OnWorkerThread()) return 0;
    std::lock_guard<std::mutex> life(m_LifeLock);
    if (m_Thread.joinable()) return 0;
    m_bStop.store(false);
    m_Wake.Reset();
    if (m_bStepped) {
        std::lock_guard<std::mutex> state(m_StateLock);
        if (!m_bRunning) {
            m_bRunning = true;
            m_WorkerId = std::thread::id();
        }
        return 0;
    }
    try {
        std::lock_guard<std::mutex> state(m_StateLock);
        m_Thread = std::thread([this] { WorkerLoop(); });
        m_WorkerId = m_Thread.get_id();
        m_bRunning = true;
    } catch (const std::system_error&) {
        DebugTrace("[ERROR]Thread could not be created.");
        return -9999;
    }
    return 0;
}

void CLoggingThread::EndWorker() {
    if (OnWorkerThread()) {
        // A worker cannot wait for itself: it ends its loop, and a later
        // Stop from another thread (at the latest the destructor) joins it.
        DebugTrace("[ERROR]Stop called on the worker itself.");
        m_bStop.store(true);
        m_Wake.Set();
        return;
    }
    std::lock_guard<std::mutex> life(m_LifeLock);
    if (m_bStepped && IsRunning()) {
        // The final step the worker loop would make after the stop flag.
        m_bStop.store(true);
        RunExecute();
        std::lock_guard<std::mutex> state(m_StateLock);
        m_bRunning = false;
        DebugTrace("Thread killed.");
        return;
    }
    if (!m_Thread.joinable()) {
        DebugTrace("No thread handle.");
        return;
    }
    m_bStop.store(true);
    m_Wake.Set();
    m_Thread.join();
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        m_bRunning = false;
        m_WorkerId = std::thread::id();
    }
    DebugTrace("Thread killed.");
}

void CLoggingThread::RunExecute() {
    try {
        Execute();
    } catch (...) {
        DebugTrace("[ERROR]Exception occurs.");
        try {
            OnExecuteFailed();
        } catch (...) {
            DebugTrace("[ERROR]Exception occurs.");
        }
    }
}

void CLoggingThread::WorkerLoop() {
    RunExecute();
    while (!m_bStop.load()) {
        m_Clock.WaitMs(m_Wake, m_Interval.load());
        // Cleared before the step, so that a wake-up arriving during the step
        // ends the next wait at once instead of being lost.
        if (!m_bStop.load()) m_Wake.Reset();
        RunExecute();
    }
    RunExecute();
}
