/*
 * Runs a polling loop on a background thread that carries values from a progress source to the
 * window until completion or a stop request. The loop tests an atomic flag, and the condition
 * variable turns the pause between queries into one that can be cut short.
 */
#include "ui/controls/ProgressThread.h"

#include <chrono>
#include <exception>

#include "store/DebugTrace.h"
#include "ui/controls/ProgressDlg.h"

namespace varnex::ui {

CProgressThread::CProgressThread(CProgressDlg& window, tuning::IProgress& progress)
    : m_Window(window), m_Progress(progress) {}

CProgressThread::~CProgressThread() {
    Stop();
    Wait();
}

void CProgressThread::Start() {
    // The thread stays joinable after Run() returns, so a repeated Start() does nothing until
    // Wait() has joined it.
    if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run(); });
}

void CProgressThread::Stop() {
    {
        // Setting the flag under the mutex keeps it from changing between the waiter's test and
        // its sleep, which would lose the wakeup.
        std::lock_guard<std::mutex> lock(m_PauseMutex);
        m_Stop.store(true);
    }
    m_Pause.notify_all();
}

void CProgressThread::Wait() {
    if (m_Thread.joinable()) m_Thread.join();
}

void CProgressThread::Run() {
    while (!m_Stop.load()) {
        int percent = 0;
        try {
            percent = m_Progress.GetProgress();
        } catch (...) {
            // A query that throws can never report 100; end the window
            // rather than leave it open (the page reads its own result).
            DebugTrace("[ERROR]Exception occurs.");
            percent = tuning::kProgressDone;
        }
        m_Window.SetPercent(percent);
        if (percent == tuning::kProgressDone) {
            m_Window.PostWorkDone();
            return;
        }
        std::unique_lock<std::mutex> lock(m_PauseMutex);
        m_Pause.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_Stop.load(); });
    }
}

}  // namespace varnex::ui
