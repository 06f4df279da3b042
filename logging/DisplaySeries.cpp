/*
 * Adds, drops and counts samples under one lock held for the whole call, so a reader sees either
 * all four values of a sample or none of them.
 */
#include "logging/DisplaySeries.h"

void CLoggingDisplay::Append(std::int64_t calendarSeconds, double pv, double mv, double sp) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Data.time.push_back(calendarSeconds);
    m_Data.pv.push_back(pv);
    m_Data.mv.push_back(mv);
    m_Data.sp.push_back(sp);
}

void CLoggingDisplay::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Data = DisplaySeriesData();
}

std::size_t CLoggingDisplay::Count() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Data.Count();
}
