#pragma once
// The progress thread: asks the page's IProgress every 100 ms, hands each
// value to the progress window, and when the value is exactly 100 asks the
// window (queued) to end with kProgressOk and ends. Stop() makes it end at
// its next check; a stop during the pause between two queries ends the
// pause at once.
//
// The object is configured fully before Start() and outlives the thread:
// the destructor stops it and waits. The window must outlive the thread
// object (declare the window first).
//
// The query runs on this thread: it may read a progress value that a
// worker raises, or do the whole work itself and return 100.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tuning/Progress.h"

namespace varnex::ui {

class CProgressDlg;

class CProgressThread {
public:
    static constexpr int kPollMs = 100;

    CProgressThread(CProgressDlg& window, tuning::IProgress& progress);
    ~CProgressThread();
    CProgressThread(const CProgressThread&) = delete;
    CProgressThread& operator=(const CProgressThread&) = delete;

    void Start();
    // Makes the thread end at its next check (any thread).
    void Stop();
    // Waits without a time limit for the thread to end.
    void Wait();

private:
    void Run();

    CProgressDlg& m_Window;
    tuning::IProgress& m_Progress;
    std::atomic<bool> m_Stop{false};
    std::mutex m_PauseMutex;
    std::condition_variable m_Pause;
    std::thread m_Thread;
};

}  // namespace varnex::ui
