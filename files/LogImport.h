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
//
// A line whose time cannot be read, or that lacks a cell, fails the import
// (naming the line). A line that is complete but cannot be taken as written
// is skipped and counted, never stored in another form: a value that is not
// a plain decimal number (text after the number, a hex float, NaN, infinity,
// NUL bytes) or beyond +-1e6 (no temperature, set point or MV comes near),
// and a time that repeats or runs behind the record kept before it. Lines
// past the 60000th record and lines after the time limit are counted too.
// DescribeLogImport turns the result into words for the user.

#include <string>
#include <vector>

#include "files/FileCSV.h"
#include "store/Series.h"

// Values of a log are refused beyond this magnitude (our choice: controllers
// show at most 5 digits; a logger writing tenths as integers stays below it).
inline constexpr double kMaxLogValueMagnitude = 1.0e6;
// How many skipped lines a result names with their line numbers.
inline constexpr size_t kReportedSkippedLines = 5;

struct LogSkippedLine {
    long line = 0;          // 1-based line of the file
    std::string reason;     // "PV is not a number", "time runs backwards", ...
};

struct LogImportResult {
    int layout = 0;              // 1, 2, 3, 4, 12, 13, 14; 0 = no header found
    int headerRow = -1;          // row index (from 0) of the header line
    long count = 0;              // records stored
    long linesRead = 0;          // data lines taken (kept or beyond the 60000th record)
    long recordsDropped = 0;     // data lines beyond the 60000th record
    bool timeLimitReached = false;   // stopped at a line more than 60000 s after the first
    long timeLimitLine = 0;          // 1-based line where it stopped
    long linesAfterTimeLimit = 0;    // lines from there to the end, not read
    long skippedLines = 0;           // data lines skipped (see above)
    std::vector<LogSkippedLine> skipped;   // the first kReportedSkippedLines of them
    bool setPointReconstructed = false;
    TextEncoding encoding = TextEncoding::Ascii;
    long failedLine = 0;         // 1-based line of the fault that failed the import, 0 = none
    std::string error;           // short English reason of a failure, "" on success
};

// What the import recognised, in English for the command line: first
// "layout 3, 6 records, ASCII", then one line per remark (skipped lines with
// the first line numbers, the time limit, records beyond the table).
std::vector<std::string> DescribeLogImport(const LogImportResult& result);

// Imports into the store's log series (GetProjectData()->LogData()).
bool ReadLogFile(CFileCSV& file, const std::string& path, LogImportResult* result = nullptr);
// Imports into the given series.
bool ReadLogFile(CFileCSV& file, const std::string& path, CLogSeries& target, LogImportResult* result = nullptr);
