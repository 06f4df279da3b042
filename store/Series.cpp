/*
 * Bounds-checked tables of kSeriesCapacity rows, one for simulation or measurement rows and one
 * for timed log records. Rows and row count are separate state: writing a single row leaves the
 * count alone, so the writer sets it afterwards, and reads are checked against the capacity rather
 * than the count. A refused call returns false and changes nothing.
 */
#include "store/Series.h"

#include <algorithm>
#include <cstring>

#include "store/DebugTrace.h"

// Only the pointer is kept for the trace messages, so the name must outlive the table.
CSeriesTable::CSeriesTable(const char* name)
    : m_Name(name), m_Rows(kSeriesCapacity) {}

bool CSeriesTable::GetRow(long index, SeriesRow& row) const {
    if (index < 0 || index >= kSeriesCapacity) {
        DebugTrace("%s [ERROR]Value=%ld", m_Name, index);
        return false;
    }
    row = m_Rows[index];
    return true;
}

bool CSeriesTable::SetRow(long index, const SeriesRow& row) {
    if (index < 0 || index >= kSeriesCapacity) {
        DebugTrace("%s [ERROR]Value=%ld", m_Name, index);
        return false;
    }
    m_Rows[index] = row;
    return true;
}

bool CSeriesTable::CopyFrom(const SeriesRow* rows, long count) {
    if (count < 0 || count > kSeriesCapacity || (count > 0 && rows == nullptr)) {
        DebugTrace("%s CopyFrom [ERROR]Value=%ld", m_Name, count);
        return false;
    }
    // Rows from count upwards keep their old contents; only Clear wipes them.
    if (count > 0) std::copy(rows, rows + count, m_Rows.get());
    m_Count = count;
    return true;
}

bool CSeriesTable::CopyTo(long start, long count, SeriesRow* out) const {
    // Comparing count with the room left after start avoids overflow in start + count. A start
    // equal to the capacity passes with a count of 0.
    if (start < 0 || count < 0 || start > kSeriesCapacity || count > kSeriesCapacity - start ||
        (count > 0 && out == nullptr)) {
        DebugTrace("%s CopyTo [ERROR]Value=%ld,%ld", m_Name, start, count);
        return false;
    }
    std::copy(m_Rows.get() + start, m_Rows.get() + start + count, out);
    return true;
}

bool CSeriesTable::SetCount(long count) {
    if (count < 0 || count > kSeriesCapacity) {
        DebugTrace("%s count [ERROR]Value=%ld", m_Name, count);
        return false;
    }
    m_Count = count;
    return true;
}

// Unlike SetCount(0), this also wipes the rows, which would otherwise still be readable through
// GetRow.
void CSeriesTable::Clear() {
    m_Rows.Zero();
    m_Count = 0;
}

CLogSeries::CLogSeries() : m_Records(kSeriesCapacity) {}

bool CLogSeries::SetRecord(long index, std::string_view time, double pv, double mv, double sp) {
    if (index < 0) {
        DebugTrace("LogData [ERROR]Value=%ld", index);
        return false;
    }
    // Refused without a trace line, unlike a negative index.
    if (index >= kSeriesCapacity) return false;   // beyond the last row: nothing stored
    // The time must be strictly shorter than kTimeCapacity; a longer one is refused whole, not
    // cut.
    if (time.size() >= LogRecord::kTimeCapacity) {
        // A string_view need not end in a zero, so its length is passed along.
        DebugTrace("LogData time [ERROR]Value=%.*s", static_cast<int>(time.size()), time.data());
        return false;
    }
    LogRecord& r = m_Records[index];
    // Clears what a longer earlier time left behind, since the copy writes only the new
    // characters.
    std::memset(r.Time, 0, sizeof r.Time);
    std::memcpy(r.Time, time.data(), time.size());
    r.PV = pv;
    r.MV = mv;
    r.SP = sp;
    return true;
}

bool CLogSeries::GetRecord(long index, LogRecord& record) const {
    if (index < 0 || index >= kSeriesCapacity) {
        DebugTrace("LogData [ERROR]Value=%ld", index);
        return false;
    }
    record = m_Records[index];
    return true;
}

bool CLogSeries::SetCount(long count) {
    if (count < 0 || count > kSeriesCapacity) {
        DebugTrace("LogData count [ERROR]Value=%ld", count);
        return false;
    }
    m_Count = count;
    return true;
}

void CLogSeries::Clear() {
    m_Records.Zero();
    m_Count = 0;
}
