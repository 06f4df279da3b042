#pragma once
// The four key/value files of a project: Set.csv (controller settings),
// Log_condition.csv (logging conditions), Sim_condition.csv (simulation chart
// ranges and the three runs' results and conditions) and Else.csv (tuning
// constants and the user-interface language). Each holds a header line of
// keys and one data line; every value is bound to the store field of the same
// name. Files are named "<work folder>/<prefix>_<name>" (MakeProjectFilePath).
//
//   CSet set;
//   if (!set.LoadData(folder, prefix)) ...   // values read before a refusal stay in the store
//   CSet().SaveData(folder, prefix);
//   bool there = CSet::Exists(folder, prefix);
//   CElse().LoadAppConfig();                // "Else.csv" beside the executable, at start-up

#include <string>

#include "files/FileCSV.h"

// The program's version text written into Set.csv.
inline constexpr const char* kProgramVersion = "1.00";

class CSet : public CFileCSV {
public:
    static constexpr const char* kFileName = "Set.csv";
    // Refuses a file whose major version is newer than the program's.
    bool LoadData(const std::string& folder, const std::string& prefix);
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CLog_condition : public CFileCSV {
public:
    static constexpr const char* kFileName = "Log_condition.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CSim_condition : public CFileCSV {
public:
    static constexpr const char* kFileName = "Sim_condition.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
};

class CElse : public CFileCSV {
public:
    static constexpr const char* kFileName = "Else.csv";
    bool LoadData(const std::string& folder, const std::string& prefix);
    bool SaveData(const std::string& folder, const std::string& prefix);
    static bool Exists(const std::string& folder, const std::string& prefix);
    // The application configuration: "Else.csv" (no prefix) in the folder of
    // the running executable.
    bool LoadAppConfig();
    // The same file in a given folder (tests and tools).
    bool LoadFromPath(const std::string& path);
};
