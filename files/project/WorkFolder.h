#pragma once
// The work folder and the file operations on a project's files: existence,
// deletion, copying the logs to a new prefix and exporting a saved project.
// Files are '<folder>/<prefix>_<name>' for the names of ProjectFileSet(),
// plus the archive '<folder>/<prefix>.tcs'.

#include <string>
#include <utility>
#include <vector>

namespace varnex::project {

// Sets the store's work folder to WorkFolderPath(), creates it when missing
// (with the default folder) and otherwise deletes every file directly inside
// it (sub-folders stay; failed deletions are ignored), so that files of an
// earlier run never mix with this one. Always true.
bool InitWorkFolder();
// The same for a given work folder (tests, tools).
bool InitWorkFolder(const std::string& workFolder);

// True when any of the 11 CSV files or the archive of the prefix exists.
bool AnyProjectFileExists(const std::string& folder, const std::string& prefix);

// Deletes, in set order, every existing file of the set (the live subset only
// when `withLive`), then the archive. The first deletion that fails ends with
// false.
bool DeleteProjectFiles(const std::string& folder, const std::string& prefix, bool withLive);

// Copies Log_AT.csv and Log_data.csv, where the source has them, from the
// source prefix to the target prefix, replacing existing files. True without
// copying when folders and prefixes are equal.
bool CopyLogFiles(const std::string& sourceFolder, const std::string& targetFolder,
                  const std::string& sourcePrefix, const std::string& targetPrefix);

// The set names of the live subset (Log_AT.csv, Log_data.csv, Sim_data.csv)
// that exist as '<folder>/<prefix>_<name>', in set order.
std::vector<std::string> ExistingLiveFiles(const std::string& folder, const std::string& prefix);

// The files of one prefix in a folder (the set and the archive), moved aside
// under hidden names that no project file can have ('.<name>.keep-<pid>-<n>'),
// so that an operation that replaces them can put them back if it fails.
// The destructor puts back whatever was neither restored nor released.
class CSetAside {
public:
    CSetAside() = default;
    CSetAside(const CSetAside&) = delete;
    CSetAside& operator=(const CSetAside&) = delete;
    ~CSetAside();

    // Moves every existing file of the prefix aside; false (with everything
    // moved so far put back) when one cannot be moved.
    bool MoveAside(const std::string& folder, const std::string& prefix);
    // Renames the files back onto their names, replacing what is there now.
    // False when one cannot be put back: that file then stays under its
    // hidden name (traced), never deleted.
    bool Restore();
    // Deletes the files moved aside (what replaced them is in place).
    void Release();

private:
    std::vector<std::pair<std::string, std::string>> m_Moved;   // original path, hidden path
};

// Places the saved project in the target folder: the archive and, where the
// work folder has them, the readable copies Sim_data.csv and Log_data.csv.
// Every file is first written under a temporary name in the target folder;
// only when all are complete are the other files of the prefix's set in the
// target removed and the new files renamed onto their names (archive first).
// Any failure leaves the target folder as it was. Equal folders: true
// without copying.
bool ExportProject(const std::string& workFolder, const std::string& targetFolder, const std::string& prefix);

}  // namespace varnex::project
