#pragma once
// Fixed-capacity series tables of the project data store. Every table holds
// kSeriesCapacity rows, reserved once with its owner and never reallocated;
// memory is taken only for the rows written (store/TableMemory.h).

#include <array>
#include <string>
#include <string_view>

#include "store/TableMemory.h"

constexpr long kSeriesCapacity = 60000;

// One row of Data1/Data2/Data3 and of a simulation run: in this order in memory.
struct SeriesRow {
    double Time = 0.0;
    double PV = 0.0;
    double MV = 0.0;
    double SP = 0.0;
};

// Data1, Data2 and Data3. Data3 carries no count of its own (it has the
// length of Data2); the count is then simply unused.
class CSeriesTable {
public:
    explicit CSeriesTable(const char* name);
    CSeriesTable(const CSeriesTable&) = delete;
    CSeriesTable& operator=(const CSeriesTable&) = delete;

    // Row access; an index outside 0..59999 is refused ("[ERROR]Value=%ld").
    bool GetRow(long index, SeriesRow& row) const;
    bool SetRow(long index, const SeriesRow& row);

    // Copies `count` rows of a work table into the first rows (refused when the
    // count is negative or above the capacity) and sets the count to it.
    bool CopyFrom(const SeriesRow* rows, long count);
    // Copies `count` rows starting at `start` into a buffer; refused when the
    // block does not lie inside the table.
    bool CopyTo(long start, long count, SeriesRow* out) const;

    long GetCount() const { return m_Count; }
    bool SetCount(long count);   // 0..capacity

    // Zeroes every row and the count.
    void Clear();

    // Direct row access for the algorithms that fill or scan a whole table.
    SeriesRow* Rows() { return m_Rows.get(); }
    const SeriesRow* Rows() const { return m_Rows.get(); }

private:
    const char* m_Name;
    CZeroedArray<SeriesRow> m_Rows;
    long m_Count = 0;
};

// One logged sample. The time text has the form hh:mm:ss.ss.
struct LogRecord {
    static constexpr size_t kTimeCapacity = 16;   // text plus terminator
    char Time[kTimeCapacity] = {};
    double PV = 0.0;
    double MV = 0.0;
    double SP = 0.0;

    std::string_view TimeText() const { return std::string_view(Time); }
};

class CLogSeries {
public:
    CLogSeries();
    CLogSeries(const CLogSeries&) = delete;
    CLogSeries& operator=(const CLogSeries&) = delete;

    // Stores a record. An index of 60000 or more stores nothing (false, no
    // error); a negative index or a time text longer than 15 characters is
    // refused with an "[ERROR]" trace.
    bool SetRecord(long index, std::string_view time, double pv, double mv, double sp);
    bool GetRecord(long index, LogRecord& record) const;
    const LogRecord* Records() const { return m_Records.get(); }

    long GetCount() const { return m_Count; }
    bool SetCount(long count);   // 0..capacity

    void Clear();

private:
    CZeroedArray<LogRecord> m_Records;
    long m_Count = 0;
};
