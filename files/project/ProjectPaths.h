#pragma once
// Names and places of a project: the default and work folders, the project
// file set, the parts of a project path and the project path given on the
// command line.

#include <array>
#include <cstddef>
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

// The one rule for a project prefix (the project title), used by the
// project commands and by every command-line command that takes one. The
// prefix becomes part of file names in one folder: '<prefix>_<file>.csv',
// '<prefix>.tcs' and the staging files beside them. So it must be 1 to
// kMaxProjectPrefixBytes bytes (the longest name formed from it then still
// fits a file name of 255 bytes), not "." or "..", and hold no '/', no '\'
// (a folder separator where the project may be opened) and no control
// character (NUL, line ends). Anything else is allowed: blanks, commas and
// non-ASCII letters are parts of ordinary file names. False, with the reason
// in `why` when given.
inline constexpr std::size_t kMaxProjectPrefixBytes = 128;
bool IsUsableProjectPrefix(const std::string& prefix, std::string* why = nullptr);

// Case-insensitive comparison of ASCII letters; other bytes compare exactly.
bool EqualsNoCase(const std::string& a, const std::string& b);

// The project path of the command line: every argument after the program's
// name joined with single blanks (so an unquoted path with blanks is rebuilt),
// trimmed of surrounding white space; "" without arguments.
std::string ProjectPathFromArguments(const std::vector<std::string>& arguments);

}  // namespace varnex::project
