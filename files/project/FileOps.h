#pragma once
// File-system helpers of the project code: finding the files of the project
// set in a folder, and writing a file under a temporary name beside its
// final name so that the final name is replaced only by a complete file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::project {

// Names of the entries directly in `folder` (no "." and ".."); empty when the
// folder cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);

// Paths of the files in `folder` that are '<prefix>_<name>' of the set file
// `name`: the prefix compares exactly (file names are case-sensitive here and
// the prefix is the user's own name), the set name without regard to case.
// Several paths when the folder holds case variants ("Log_at.csv", "Log_AT.csv").
std::vector<std::string> FindProjectFile(const std::string& folder, const std::string& prefix,
                                         const std::string& name);

// The one file to use for the set file `name`: '<prefix>_<name>' spelled
// exactly as the set spells it when present, else the first case variant;
// "" when there is none.
std::string PickProjectFile(const std::string& folder, const std::string& prefix, const std::string& name);

// True when the path exists and is not a folder (a symbolic link counts as
// the file it is, dangling or not).
bool FileEntryExists(const std::string& path);

// True when both names lead to the same folder (equal texts, or the same
// device and inode).
bool IsSameFolder(const std::string& a, const std::string& b);

// Creates the folder (one level) when it does not exist; true when it is a
// folder afterwards.
bool EnsureFolder(const std::string& folder);

// Creates the folder and any missing parents; true when it is a folder
// afterwards.
bool EnsureFolderPath(const std::string& folder);

// A new file written under a temporary name in the folder of `finalPath`
// ('.<name>.part-<pid>-<n>'), which replaces `finalPath` on Commit by an
// atomic rename. Until then an existing file of that name stays untouched.
// The destructor removes a file that was not committed; Create first removes
// the stale staging files of the same final name (RemoveStaleStagedFiles).
class CStagedFile {
public:
    CStagedFile() = default;
    CStagedFile(const CStagedFile&) = delete;
    CStagedFile& operator=(const CStagedFile&) = delete;
    CStagedFile(CStagedFile&& other) noexcept;
    CStagedFile& operator=(CStagedFile&& other) noexcept;
    ~CStagedFile();

    bool Create(const std::string& finalPath);
    bool Write(std::string_view bytes);
    // Copies the whole content of `source`.
    bool CopyFrom(const std::string& source);
    // Flushes the data to the disk (unless `sync` is false) and closes the file.
    bool Finish(bool sync = true);
    // Renames the finished file onto its final name.
    bool Commit();
    // Removes the temporary file (nothing once committed).
    void Discard();

    const std::string& FinalPath() const { return m_FinalPath; }
    const std::string& TempPath() const { return m_TempPath; }

private:
    int m_Fd = -1;
    bool m_Finished = false;
    std::string m_FinalPath;
    std::string m_TempPath;
};

// Removes the staging files that a process which no longer runs left beside
// `finalPath` (a save cut short by a crash or a kill): regular files named
// exactly '.<name>.part-<pid>-<n>' (CStagedFile) or
// '.<name>.part-<pid>-<n>.XXXXXX' (the zip library's own temporary file
// while it writes such a staged archive), where <name> is the file name of
// `finalPath`. Files of this process, of a process that still runs, of
// another final name and every other name stay. Returns how many were removed.
int RemoveStaleStagedFiles(const std::string& finalPath);

// Copies `source` to `target` through a staged file (the target is replaced
// only by a complete copy).
bool CopyFileReplacing(const std::string& source, const std::string& target);

}  // namespace varnex::project
