#pragma once
// The log buffers between the sampling worker and the log writers: one set
// for the samples of the AT phase, one for those of the rising phase, both
// guarded by the log buffer lock. The sampler appends; a writer takes the
// records out in sampling order.

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/Clock.h"

struct LogBufferRecord {
    varnex::LocalTime time;   // local date and time of the sample
    double pv = 0.0;
    double mv = 0.0;
    double sp = 0.0;
};

class CLogBuffers {
public:
    enum Set { kAtSet = 0, kRisingSet = 1 };

    // Keeps the record in the AT set for LOGGING_PHASE_AT, in the rising set
    // for LOGGING_PHASE_RISING; samples of other phases are not kept (false).
    // The writer registered for the set is woken.
    bool Append(int phase, const LogBufferRecord& record);
    // Removes and returns every record of the set, oldest first.
    std::vector<LogBufferRecord> TakeAll(Set set);
    void Clear(Set set);
    void ClearAll();
    std::size_t Size(Set set) const;

    // The event set after every append to `set` (nullptr: none), so that its
    // writer stores the record at once instead of at its next interval.
    void SetWaker(Set set, varnex::CWakeEvent* wake);

private:
    mutable std::mutex m_Lock;   // the log buffer lock
    std::deque<LogBufferRecord> m_Sets[2];
    varnex::CWakeEvent* m_Wake[2] = {nullptr, nullptr};
};
