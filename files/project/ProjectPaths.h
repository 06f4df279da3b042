#pragma once
// Names and places of a project: the default and work folders, the project
// file set, the parts of a project path and the project path given on the
// command line.

#include <array>
#include <string>
#include <vector>

namespace varnex::project {

// "<documents>/Halvane Simulator": home of new projects and first folder of
// the file dialogs.
std::string DefaultFolder();
// "<documents>/Halvane Simulator/system": the private work folder in which
// the open project's CSV files live.
std::string WorkFolderPath();

// Project path "/p/Oven.tcs" -> folder "/p", file name "Oven.tcs", title
// "Oven". The title is the prefix of every CSV file of the project. A path
// without a folder has the folder "."; a file in "/" has the folder "/".
struct ProjectPathParts {
    std::string folder;
    std::string fileName;
    std::string title;
};
ProjectPathParts SplitProjectPath(const std::string& path);

// Title and path of a project that has never been saved.
inline constexpr const char* kNewProjectTitle = "PJ1";
std::string NewProjectPath();   // "<default folder>/PJ1.tcs"

// Extension of a project archive.
inline constexpr const char* kArchiveExtension = ".tcs";

// One file of the project set. `live` marks the series written while
// logging or simulating (Log_AT.csv, Log_data.csv, Sim_data.csv).
struct ProjectFile {
    const char* name;
    bool live;
};
// The project file set in its fixed order. The names are the ones the file
// classes write; names compare without regard to case ("Log_at.csv" and
// "Log_AT.csv" are the same file of the set).
const std::array<ProjectFile, 11>& ProjectFileSet();

// The set's canonical name for `name` (compared without regard to case);
// nullptr when `name` is not a file of the set.
const char* CanonicalProjectFileName(const std::string& name);

// True for a prefix that names files in one folder only: not empty, no '/'
// and no NUL.
bool IsPlainPrefix(const std::string& prefix);

// Case-insensitive comparison of ASCII letters; other bytes compare exactly.
bool EqualsNoCase(const std::string& a, const std::string& b);

// The project path of the command line: every argument after the program's
// name joined with single blanks (so an unquoted path with blanks is rebuilt),
// trimmed of surrounding white space; "" without arguments.
std::string ProjectPathFromArguments(const std::vector<std::string>& arguments);

}  // namespace varnex::project
