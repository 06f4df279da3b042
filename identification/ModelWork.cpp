/*
 * Implements the candidate table of the dead-time search and the buffers of the work area. A
 * candidate goes through Next, a fit that fills record and output, then Commit, which decides
 * whether that output replaces the kept one. Two buffers trade places for this, so no samples are
 * copied.
 */
#include "identification/ModelWork.h"

#include <algorithm>
#include <cmath>
#include <utility>

CCandidateTable::CCandidateTable(TieRule rule)
    : m_Rule(rule),
      m_Kept(new double[kSeriesCapacity]()),
      m_Scratch(new double[kSeriesCapacity]()) {}

void CCandidateTable::Clear() {
    m_Records.fill(CandidateRecord{});
    m_Count = 0;
    m_KeptIndex = -1;
}

// Does not advance the count: without a Commit, the next call zeroes and returns the same record.
CandidateRecord* CCandidateTable::Next() {
    if (Full()) return nullptr;
    CandidateRecord& rec = m_Records[static_cast<size_t>(m_Count)];
    rec = CandidateRecord{};
    return &rec;
}

// AveErrVal must be filled in before this call. Errors 3, 2, 2 keep index 2 under KeepLater and
// index 1 under KeepEarlier.
void CCandidateTable::Commit(long rowsWritten, long rows) {
    if (Full()) return;
    const int index = m_Count++;
    const double err = m_Records[static_cast<size_t>(index)].AveErrVal;
    bool keep = m_KeptIndex < 0;
    if (!keep) {
        const double kept = m_Records[static_cast<size_t>(m_KeptIndex)].AveErrVal;
        // A kept NaN error is never taken by the search; any later candidate replaces it.
        keep = std::isnan(kept) || (m_Rule == TieRule::KeepLater ? err <= kept : err < kept);
    }
    if (!keep) return;
    rows = std::clamp(rows, 0L, kSeriesCapacity);
    rowsWritten = std::clamp(rowsWritten, 0L, rows);
    // A fit that wrote no (or not every) sample leaves zeros, as in a freshly cleared record.
    std::fill(m_Scratch.get() + rowsWritten, m_Scratch.get() + rows, 0.0);
    std::swap(m_Kept, m_Scratch);
    m_KeptIndex = index;
}

// The test for index >= 0 stops -1 from matching the "nothing kept" mark.
const double* CCandidateTable::Output(int index) const {
    return (index >= 0 && index == m_KeptIndex) ? m_Kept.get() : nullptr;
}

CModelWork::CModelWork()
    : m_Scope(new ModelScope()),
      m_Series(new SeriesRow[kSeriesCapacity]()),
      m_StepResponse(new double[kSeriesCapacity]()),
      m_FreeRun(new double[kSeriesCapacity]()) {}

void CModelWork::ClearSeries() {
    std::fill(m_Series.get(), m_Series.get() + kSeriesCapacity, SeriesRow{});
    m_SeriesCount = 0;
}
