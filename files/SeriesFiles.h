#pragma once
// The series files of a project and Model.csv. All files are named
// "<work folder>/<prefix>_<name>" (MakeProjectFilePath).
//
//   Log_data.csv / Log_AT.csv  Date,Time,SP,PV,MV    the logged samples
//   Model.csv                  A..Time_Range_Max     the identified model (one record)
//   Data1.csv                  H,I,J,K               Time,SP,PV,MV of Data1
//   Data2.csv                  L,M,N,O               Time,SP,PV,MV of Data2
//   Data3.csv                  P,Q,R,S               Time,SP,PV(model),MV of Data3
//   Sim_data.csv               Now_/Mem_/Bas_ Time,SP,PV,MV
//
//   CModel().SaveData(folder, prefix);      // from the store
//   CData2().LoadData(folder, prefix);      // into the store; a failed read leaves Data2 empty
//   CLog_Data().LoadData(folder, prefix);   // ReadLogFile of the project's Log_data.csv
//
// The log writer keeps a CLog_AT open for a whole logging run:
//   CLog_AT log;
//   log.SaveOpenDt(folder, prefix);         // Log_data.csv, created empty
//   log.SaveData("2024/05/01", "09:05:03.04", pv, mv, sp);   // header before the first line
//   log.SaveClose();

#include <string>

#include "files/FileCSV.h"
#include "files/LogImport.h"

// Log_data.csv written from and read into the store's log series.
class CLog_Data : public CFileCSV {
public:
    static constexpr const char* kFileName = "Log_data.csv";
    // ReadLogFile of the project's file (the log series is left as it was on failure).
    bool LoadData(const std::string& folder, const std::string& prefix, LogImportResult* result = nullptr);
    // Every record of the log series, with an empty Date field.
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

// The log writer's file: Log_AT.csv (auto-tuning phase) or Log_data.csv
// (step response), appended one sample at a time.
class CLog_AT : public CFileCSV {
public:
    static constexpr const char* kFileName = "Log_AT.csv";
    static constexpr const char* kDataFileName = "Log_data.csv";

    // Create the file empty and keep it open for writing.
    bool SaveOpenAt(const std::string& folder, const std::string& prefix);
    bool SaveOpenDt(const std::string& folder, const std::string& prefix);
    // Appends one line (Date, Time, SP, PV, MV; SP and PV by FormatSpPv of the
    // store's Sensor_Type); the first call writes the header line before it.
    // The line is flushed to the file at once.
    bool SaveData(const std::string& date, const std::string& time, double pv, double mv, double sp);
    bool SaveClose();
    bool IsHeaderWritten() const { return m_HeaderWritten; }

    // The header line and one data line exactly as the file holds them
    // (ASCII, CR LF ended), for a writer that appends the bytes itself.
    static std::string HeaderLine();
    static std::string DataLine(const std::string& date, const std::string& time, double pv, double mv, double sp);

    static bool Exists(const std::string& folder, const std::string& prefix);
    // Imports a written Log_AT.csv into the given series (it is never part of
    // the store; checks and tools use this).
    bool LoadData(const std::string& folder, const std::string& prefix, CLogSeries& target,
                  LogImportResult* result = nullptr);

private:
    bool Open(const std::string& path);
    bool m_HeaderWritten = false;
};

class CModel : public CFileCSV {
public:
    static constexpr const char* kFileName = "Model.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CData1 : public CFileCSV {
public:
    static constexpr const char* kFileName = "Data1.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    // As many lines as the Data1 count (a header-only file when it is 0).
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CData2 : public CFileCSV {
public:
    static constexpr const char* kFileName = "Data2.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    // As many lines as the Data2 count; no file (and success) when it is 0.
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CData3 : public CFileCSV {
public:
    static constexpr const char* kFileName = "Data3.csv";
    // Data3 keeps no count of its own (it has the length of Data2).
    bool LoadData(const std::string& folder, const std::string& prefix);
    // As many lines as the Data2 count; no file (and success) when it is 0.
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CSim_data : public CFileCSV {
public:
    static constexpr const char* kFileName = "Sim_data.csv";
    // A failed read leaves all three run series empty.
    bool LoadData(const std::string& folder, const std::string& prefix);
    // As many lines as the longest run; a shorter run's fields are empty below its end.
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};
