#pragma once
// The log import: reads the program's own Log_data.csv and the CSV files of
// other data loggers (seven header layouts, found case-insensitively) into a
// log series — by default the store's LogData.
//
//   LogImportResult info;
//   CFileCSV file;
//   if (!ReadLogFile(file, path, &info)) ...     // the log series is left as it was
//   // info.layout: 1, 2, 3, 4, 12, 13 or 14; info.count records stored
//
// Times become "hh:mm:ss.ff" texts measured from the first line's day (a log
// that runs past midnight gets hours 24 and above); reading stops at a line
// more than 60000 s after the first; at most 60000 records are kept; a
// negative MV is stored as 0; for the foreign layouts the set point is
// reconstructed around the MV step when the file has no varying SP.

#include <string>

#include "files/FileCSV.h"
#include "store/Series.h"

struct LogImportResult {
    int layout = 0;              // 1, 2, 3, 4, 12, 13, 14; 0 = no header found
    int headerRow = -1;          // row index (from 0) of the header line
    long count = 0;              // records stored
    long linesRead = 0;          // data lines taken (kept or beyond the 60000th record)
    long recordsDropped = 0;     // data lines beyond the 60000th record
    bool timeLimitReached = false;   // stopped at a line more than 60000 s after the first
    bool setPointReconstructed = false;
    TextEncoding encoding = TextEncoding::Ascii;
    long failedLine = 0;         // 1-based line of the fault that failed the import, 0 = none
    std::string error;           // short English reason of a failure, "" on success
};

// Imports into the store's log series (GetProjectData()->LogData()).
bool ReadLogFile(CFileCSV& file, const std::string& path, LogImportResult* result = nullptr);
// Imports into the given series.
bool ReadLogFile(CFileCSV& file, const std::string& path, CLogSeries& target, LogImportResult* result = nullptr);
