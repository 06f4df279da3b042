#pragma once
// The project archive '<folder>/<prefix>.tcs': a standard zip file holding
// the project's files under their '<prefix>_<name>' names, so that any unzip
// tool opens it. Packing and unpacking run in-process (libzip).
//
// An archive is untrusted input. Entry names that are not valid UTF-8 are
// read as CP932 (Windows zip tools). Unpacking writes only files of the project
// set, under names built here ('<prefix>_<canonical set name>'), never a name
// taken from the archive; an archive with an entry whose name is a path
// (separator, "..", absolute, drive), a link or folder entry, an encrypted
// entry, two entries for one file, too many entries or an entry larger than
// the bound is refused as a whole. Files are extracted under temporary names
// and renamed only when every entry has been read and checked, so a damaged
// archive leaves the folder as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnex::project {

struct ArchiveLimits {
    // Our choice: far above any real project file (60000 rows of a dozen
    // fields stay below 10 MB), far below what would exhaust the disk.
    std::uint64_t maxEntryBytes = 64ull * 1024 * 1024;
    // The set has 11 files; an archive from a zip tool may carry a few extras.
    std::int64_t maxEntries = 64;
};

// One file of the project set found in an archive.
struct ArchiveMember {
    std::string storedName;   // the entry's name in the archive
    std::string setName;      // canonical name of the set ("Log_AT.csv")
    std::uint64_t size = 0;   // uncompressed bytes
};

// '<folder>/<prefix>.tcs'
std::string ArchivePathOf(const std::string& folder, const std::string& prefix);

// Packs the files of the set that exist as '<folder>/<prefix>_<name>' into
// `archivePath` (written under a temporary name and renamed when complete).
// False, with the reason in `error`, when no file of the set exists or
// anything fails; an existing archive then stays as it was.
bool PackArchive(const std::string& folder, const std::string& prefix, const std::string& archivePath,
                 std::string* error = nullptr);
// PackArchive into ArchivePathOf(folder, prefix).
bool PackProject(const std::string& folder, const std::string& prefix, std::string* error = nullptr);

// Checks the archive and lists the project files it holds (in set order)
// without writing anything. The entries of the set are those named
// '<p>_<set name>' (set name without regard to case) where p is `prefix`
// (without regard to case) or, when no entry carries that prefix, the one
// prefix all such entries share (an archive renamed after saving). Other
// entries with harmless names are ignored.
bool InspectArchive(const std::string& archivePath, const std::string& prefix, std::vector<ArchiveMember>& members,
                    std::string* error = nullptr, const ArchiveLimits& limits = {});

// InspectArchive, and then every project entry is read to its end without
// writing anything: damaged data (a CRC or inflate error, an entry shorter or
// longer than it declares) fails here, before any file is touched.
bool VerifyArchive(const std::string& archivePath, const std::string& prefix, std::vector<ArchiveMember>& members,
                   std::string* error = nullptr, const ArchiveLimits& limits = {});

// How unpacked files are finished: pushed to the disk before they take
// their names (a folder the user keeps), or left to the system's own
// writing (the work folder, which every start empties: there the archive is
// the project, and a copy lost to a power cut is unpacked again).
enum class UnpackSync { ToDisk, WorkCopy };

// Unpacks the project files of the archive into `targetFolder` as
// '<prefix>_<set name>', replacing files of those names. All or nothing.
bool UnpackArchive(const std::string& archivePath, const std::string& targetFolder, const std::string& prefix,
                   std::string* error = nullptr, const ArchiveLimits& limits = {},
                   UnpackSync sync = UnpackSync::ToDisk);
// UnpackArchive of ArchivePathOf(folder, prefix) into the same folder.
bool UnpackProject(const std::string& folder, const std::string& prefix, std::string* error = nullptr,
                   UnpackSync sync = UnpackSync::ToDisk);

// The archiver's contract in one call: mode "c" packs, "e" unpacks (any
// case); another mode or an empty folder or prefix is false.
bool RunArchiver(const std::string& mode, const std::string& folder, const std::string& prefix);

}  // namespace varnex::project
