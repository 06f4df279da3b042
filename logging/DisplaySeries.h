#pragma once
// The display series of a logging run: four parallel sequences (calendar
// seconds, PV, MV, SP), one entry per sample, guarded by the display lock.
// The sampling worker appends; the page's log-file display fills them from a
// file; the charts read them. Readers and writers use the same lock through
// Read and Write.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct DisplaySeriesData {
    std::vector<std::int64_t> time;   // calendar seconds
    std::vector<double> pv;
    std::vector<double> mv;
    std::vector<double> sp;

    std::size_t Count() const { return time.size(); }
};

class CLoggingDisplay {
public:
    void Append(std::int64_t calendarSeconds, double pv, double mv, double sp);
    void Clear();
    std::size_t Count() const;

    // Runs `f(const DisplaySeriesData&)` under the display lock.
    template <typename F>
    void Read(F&& f) const {
        std::lock_guard<std::mutex> lock(m_Lock);
        f(static_cast<const DisplaySeriesData&>(m_Data));
    }
    // Runs `f(DisplaySeriesData&)` under the display lock; `f` keeps the four
    // sequences the same length.
    template <typename F>
    void Write(F&& f) {
        std::lock_guard<std::mutex> lock(m_Lock);
        f(m_Data);
    }

private:
    mutable std::mutex m_Lock;   // the display lock
    DisplaySeriesData m_Data;
};
