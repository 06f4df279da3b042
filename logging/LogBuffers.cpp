/*
 * Queues samples by logging phase and hands a whole set over at once. Appending, taking and
 * changing the waker share one lock, so once SetWaker(set, nullptr) has returned, no later append
 * touches the old event.
 */
#include "logging/LogBuffers.h"

#include "logging/LoggingTypes.h"

bool CLogBuffers::Append(int phase, const LogBufferRecord& record) {
    Set set;
    if (phase == LOGGING_PHASE_AT)
        set = kAtSet;
    else if (phase == LOGGING_PHASE_RISING)
        set = kRisingSet;
    else
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Sets[set].push_back(record);
    // Signalled after the push, so the woken writer finds the record.
    if (m_Wake[set] != nullptr) m_Wake[set]->Set();
    return true;
}

std::vector<LogBufferRecord> CLogBuffers::TakeAll(Set set) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Copy and clear happen under one lock; a record appended between them would otherwise be
    // dropped.
    std::vector<LogBufferRecord> out(m_Sets[set].begin(), m_Sets[set].end());
    m_Sets[set].clear();
    return out;
}

void CLogBuffers::Clear(Set set) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Sets[set].clear();
}

void CLogBuffers::ClearAll() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Sets[kAtSet].clear();
    m_Sets[kRisingSet].clear();
}

std::size_t CLogBuffers::Size(Set set) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Sets[set].size();
}

void CLogBuffers::SetWaker(Set set, varnex::CWakeEvent* wake) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Wake[set] = wake;
}
