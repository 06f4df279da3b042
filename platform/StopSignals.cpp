/*
 * Blocks the stop signals before starting the thread, which inherits that mask and loops in
 * sigwait until the destructor ends it.
 */
#include "platform/StopSignals.h"

#include <pthread.h>

namespace varnex {

CStopSignals::CStopSignals(std::function<void(int)> onSignal) : m_OnSignal(std::move(onSignal)) {
    sigemptyset(&m_Set);
    sigaddset(&m_Set, SIGINT);
    sigaddset(&m_Set, SIGTERM);
    sigaddset(&m_Set, SIGHUP);
    sigaddset(&m_Set, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &m_Set, &m_Old);
    m_Thread = std::thread([this] {
        for (;;) {
            int signal = 0;
            if (sigwait(&m_Set, &signal) != 0) continue;
            if (m_Done.load()) return;
            if (m_OnSignal) m_OnSignal(signal);
        }
    });
}

CStopSignals::~CStopSignals() {
    // Stored before the kill, so the woken thread sees it and returns without calling m_OnSignal.
    m_Done.store(true);
    // Wakes the waiting thread with a signal meant for it alone.
    pthread_kill(m_Thread.native_handle(), SIGTERM);
    m_Thread.join();
    pthread_sigmask(SIG_SETMASK, &m_Old, nullptr);
}

}  // namespace varnex
