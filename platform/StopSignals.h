#pragma once
// Ctrl-C for a long job on the command line. While a CStopSignals lives,
// SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked in the creating thread (and so in
// every thread it starts afterwards: no system call of a worker is
// interrupted) and taken by one thread with sigwait, which calls `onSignal`
// there. `onSignal` runs on that thread, not in a signal handler, so it may
// take locks; it must return promptly.

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace varnex {

class CStopSignals {
public:
    explicit CStopSignals(std::function<void(int signal)> onSignal);
    // Gives the signals back to the creating thread's mask as it was.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    sigset_t m_Set;
    sigset_t m_Old;
    std::atomic<bool> m_Done{false};
    std::function<void(int)> m_OnSignal;
    std::thread m_Thread;
};

}  // namespace varnex
