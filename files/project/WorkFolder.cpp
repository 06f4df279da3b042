/*
 * Clears the work folder and finds, deletes, sets aside, copies and exports the files of one
 * project prefix. The CSV names come from ProjectFileSet() and the archive path is built
 * separately, so operations on a whole project handle the archive as an extra step. CSetAside
 * keeps pairs of original and hidden paths between MoveAside and the later Restore or Release.
 * ExportProject stages its copies first, then removes leftovers in the target, then commits.
 */
#include "files/project/WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <utility>
#include <vector>

#include "files/SeriesFiles.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectPaths.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace varnex::project {

namespace {

// The slash is added only when missing: "/w" and "/w/" with prefix "P" both give "/w/P" plus the
// extension.
std::string ArchivePath(const std::string& folder, const std::string& prefix) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path + prefix + kArchiveExtension;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path + name;
}

}  // namespace

bool InitWorkFolder() {
    const std::string work = WorkFolderPath();
    GetSettingData()->SetWorkFolder(work);
    return InitWorkFolder(work);
}

bool InitWorkFolder(const std::string& workFolder) {
    DebugTrace("START");
    struct stat st;
    if (::stat(workFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        EnsureFolderPath(workFolder);   // a failure shows later, when files are written
        DebugTrace("END");
        return true;
    }
    for (const std::string& name : ListFolder(workFolder)) {
        const std::string path = InFolder(workFolder, name);
        struct stat entry;
        // lstat does not follow links, so a link to a folder is itself unlinked and the folder
        // behind it is left alone. Real sub-folders are skipped, as are entries that can't be
        // examined.
        if (::lstat(path.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) continue;
        if (::unlink(path.c_str()) != 0) DebugTrace("[ERROR]ファイル(%s)の削除に失敗した", path.c_str());
    }
    DebugTrace("END");
    return true;
}

bool AnyProjectFileExists(const std::string& folder, const std::string& prefix) {
    for (const ProjectFile& f : ProjectFileSet())
        if (!FindProjectFile(folder, prefix, f.name).empty()) return true;
    return FileEntryExists(ArchivePath(folder, prefix));
}

bool DeleteProjectFiles(const std::string& folder, const std::string& prefix, bool withLive) {
    DebugTrace("START");
    for (const ProjectFile& f : ProjectFileSet()) {
        if (f.live && !withLive) continue;
        // FindProjectFile returns a list, so each path it reports for the name is removed, not
        // just the first.
        for (const std::string& path : FindProjectFile(folder, prefix, f.name)) {
            if (::unlink(path.c_str()) != 0) {
                DebugTrace("[ERROR]ファイル(%s)の削除に失敗した", path.c_str());
                return false;
            }
        }
    }
    // The archive goes last: when a CSV deletion fails, the function has already returned and the
    // archive is still there.
    const std::string archive = ArchivePath(folder, prefix);
    if (FileEntryExists(archive) && ::unlink(archive.c_str()) != 0) {
        DebugTrace("[ERROR]ファイル(%s)の削除に失敗した", archive.c_str());
        return false;
    }
    DebugTrace("END");
    return true;
}

std::vector<std::string> ExistingLiveFiles(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const ProjectFile& f : ProjectFileSet())
        if (f.live && !FindProjectFile(folder, prefix, f.name).empty()) names.emplace_back(f.name);
    return names;
}

// ---------------------------------------------------------------- CSetAside

CSetAside::~CSetAside() { Restore(); }

bool CSetAside::MoveAside(const std::string& folder, const std::string& prefix) {
    Restore();
    // The full list is gathered before the first rename, so the lookups never run on a half-moved
    // folder.
    std::vector<std::string> paths;
    for (const ProjectFile& f : ProjectFileSet())
        for (const std::string& path : FindProjectFile(folder, prefix, f.name)) paths.push_back(path);
    const std::string archive = ArchivePath(folder, prefix);
    if (FileEntryExists(archive)) paths.push_back(archive);

    // Shared by all CSetAside objects in the process; together with the process id it keeps their
    // hidden names apart.
    static std::atomic<unsigned> counter{0};
    for (const std::string& path : paths) {
        // "/w/P_Set.csv" splits into "/w/" and "P_Set.csv", giving a hidden name such as
        // "/w/.P_Set.csv.keep-812-0". Staying in the same directory keeps the rename within one
        // file system.
        const size_t slash = path.rfind('/');
        const std::string dir = path.substr(0, slash + 1);
        const std::string name = path.substr(slash + 1);
        std::string hidden;
        for (int attempt = 0; attempt < 100 && hidden.empty(); ++attempt) {
            const std::string candidate =
                dir + "." + name + ".keep-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            struct stat st;
            // Only ENOENT proves the name is free. Any other result moves on to the next number,
            // because rename would silently replace an existing file. After 100 tries hidden stays
            // empty and the move fails.
            if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) hidden = candidate;
        }
        if (hidden.empty() || ::rename(path.c_str(), hidden.c_str()) != 0) {
            DebugTrace("[ERROR]ファイル(%s)を退避できない", path.c_str());
            Restore();
            return false;
        }
        // Recorded only after the rename succeeded, so Restore and Release deal only with files
        // that were really moved.
        m_Moved.emplace_back(path, hidden);
    }
    return true;
}

bool CSetAside::Restore() {
    bool ok = true;
    // A failed rename does not stop the loop, so the remaining files still get their names back.
    for (const auto& [original, hidden] : m_Moved) {
        if (::rename(hidden.c_str(), original.c_str()) != 0) {
            DebugTrace("[ERROR]退避したファイル(%s)を(%s)に戻せない", hidden.c_str(), original.c_str());
            ok = false;
        }
    }
    m_Moved.clear();
    return ok;
}

void CSetAside::Release() {
    for (const auto& [original, hidden] : m_Moved) {
        if (::unlink(hidden.c_str()) != 0) DebugTrace("[ERROR]ファイル(%s)の削除に失敗した", hidden.c_str());
    }
    // With the list empty, the destructor's Restore does nothing and can't put an old file over
    // its replacement.
    m_Moved.clear();
}

bool CopyLogFiles(const std::string& sourceFolder, const std::string& targetFolder,
                  const std::string& sourcePrefix, const std::string& targetPrefix) {
    if (sourceFolder == targetFolder && sourcePrefix == targetPrefix) return true;
    for (const char* name : {CLog_AT::kFileName, CLog_Data::kFileName}) {
        const std::string source = PickProjectFile(sourceFolder, sourcePrefix, name);
        // A log the source lacks is no error; it is skipped and the target's file of that name is
        // left untouched.
        if (source.empty()) continue;
        const std::string target = InFolder(targetFolder, targetPrefix + "_" + name);
        if (!CopyFileReplacing(source, target)) {
            DebugTrace("[ERROR]ファイル(%s)のコピーに失敗した", target.c_str());
            return false;
        }
    }
    return true;
}

bool ExportProject(const std::string& workFolder, const std::string& targetFolder, const std::string& prefix) {
    DebugTrace("START");
    // Must come before the cleanup below, which in the same folder would delete the project's own
    // CSV files.
    if (IsSameFolder(workFolder, targetFolder)) return true;

    // Stage every file first: until all copies are complete nothing in the
    // target folder changes.
    std::vector<CStagedFile> staged;
    // Only a finished copy is moved into staged, which keeps it alive until the commit loop.
    auto stage = [&](const std::string& source, const std::string& target) {
        CStagedFile file;
        if (!file.Create(target) || !file.CopyFrom(source) || !file.Finish()) {
            DebugTrace("[ERROR]ファイル(%s)のコピーに失敗した", target.c_str());
            return false;
        }
        staged.push_back(std::move(file));
        return true;
    };
    const std::string archive = ArchivePath(workFolder, prefix);
    // The archive is required, so a failure to stage it ends the export, while a missing CSV copy
    // is merely skipped. Staging it first also makes it the first to be committed.
    if (!stage(archive, ArchivePath(targetFolder, prefix))) return false;
    std::vector<std::string> written;
    for (const char* name : {CSim_data::kFileName, CLog_Data::kFileName}) {
        const std::string source = PickProjectFile(workFolder, prefix, name);
        if (source.empty()) continue;
        const std::string target = InFolder(targetFolder, prefix + "_" + name);
        if (!stage(source, target)) return false;
        written.push_back(target);
    }

    // The target's other files of the set belong to the archive being
    // replaced; they go before the new files take their names.
    for (const ProjectFile& f : ProjectFileSet()) {
        for (const std::string& path : FindProjectFile(targetFolder, prefix, f.name)) {
            bool replaced = false;
            // Paths about to be replaced are spared here, since the commit takes over their names.
            // With only P_Sim_data.csv in written, an old P_Set.csv in the target is deleted and
            // P_Sim_data.csv stays until its new copy is committed. The match is on the exact path
            // text.
            for (const std::string& w : written) replaced = replaced || w == path;
            if (replaced) continue;
            if (::unlink(path.c_str()) != 0) {
                DebugTrace("[ERROR]ファイル(%s)の削除に失敗した", path.c_str());
                return false;
            }
        }
    }
    for (CStagedFile& file : staged) {
        if (!file.Commit()) return false;
    }
    DebugTrace("END");
    return true;
}

}  // namespace varnex::project
