/*
 * Finds project files by name and replaces files through a staging copy. In CStagedFile, Create
 * opens a new file beside the target, Write or CopyFrom fills it, Finish closes it and records
 * whether that worked, and Commit renames it. The calls need this order: Write fails without an
 * open descriptor and Commit refuses a file that is not finished. The object owns its descriptor
 * and temporary name until Commit or Discard. The staging name carries the process id, by which a
 * later Create for the same target tells leftovers of ended processes from files still in use.
 */
#include "files/project/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "files/project/ProjectPaths.h"
#include "store/DebugTrace.h"

namespace varnex::project {

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::vector<std::string> FindProjectFile(const std::string& folder, const std::string& prefix,
                                         const std::string& name) {
    std::vector<std::string> paths;
    const std::string head = prefix + "_";
    for (const std::string& entry : ListFolder(folder)) {
        // The length test makes the rest after the head exactly as long as the set name. With
        // prefix "Log" and name "at.csv" the sum is 4 + 6 = 10, so "Log_at.csv" passes and
        // "Log_x_at.csv" with 12 does not.
        if (entry.size() != head.size() + name.size() || entry.compare(0, head.size(), head) != 0) continue;
        if (!EqualsNoCase(entry.substr(head.size()), name)) continue;
        const std::string path = Join(folder, entry);
        if (FileEntryExists(path)) paths.push_back(path);
    }
    return paths;
}

std::string PickProjectFile(const std::string& folder, const std::string& prefix, const std::string& name) {
    const std::vector<std::string> paths = FindProjectFile(folder, prefix, name);
    // Comparing whole paths works because FindProjectFile builds its paths with the same Join from
    // the same folder text.
    const std::string exact = Join(folder, prefix + "_" + name);
    for (const std::string& path : paths)
        if (path == exact) return path;
    return paths.empty() ? std::string() : paths.front();
}

bool FileEntryExists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so even a link that leads to a folder counts as a file here.
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsSameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool EnsureFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    // EEXIST after a failed stat means that something else made the entry in between, or that a
    // dangling link holds the name. The second stat accepts only the case where a folder is there
    // now.
    return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EnsureFolderPath(const std::string& folder) {
    if (folder.empty()) return false;
    // The folder itself is tried first, and parents only after that fails. For "/a/b/c" with just
    // "/a" present, the call for "/a/b" creates b, and then c succeeds.
    if (EnsureFolder(folder)) return true;
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    // No slash, or only the leading one, means there is no missing parent to create, so the
    // failure above is final. This also ends the recursion.
    if (slash == std::string::npos || slash == 0) return false;
    return EnsureFolderPath(trimmed.substr(0, slash)) && EnsureFolder(trimmed);
}

// ---------------------------------------------------------------- CStagedFile

CStagedFile::CStagedFile(CStagedFile&& other) noexcept
    : m_Fd(other.m_Fd), m_Finished(other.m_Finished), m_FinalPath(std::move(other.m_FinalPath)),
      m_TempPath(std::move(other.m_TempPath)) {
    // The source must give up both the descriptor and the name, or its destructor would close and
    // delete the file that this object now owns.
    other.m_Fd = -1;
    other.m_TempPath.clear();
}

CStagedFile& CStagedFile::operator=(CStagedFile&& other) noexcept {
    if (this != &other) {
        // The file held so far goes first; overwriting the members would leak its descriptor and
        // leave its temporary file behind.
        Discard();
        m_Fd = other.m_Fd;
        m_Finished = other.m_Finished;
        m_FinalPath = std::move(other.m_FinalPath);
        m_TempPath = std::move(other.m_TempPath);
        other.m_Fd = -1;
        other.m_TempPath.clear();
    }
    return *this;
}

CStagedFile::~CStagedFile() { Discard(); }

bool CStagedFile::Create(const std::string& finalPath) {
    Discard();
    RemoveStaleStagedFiles(finalPath);
    // Shared by all objects of the process, so two staged files for the same target get different
    // names.
    static std::atomic<unsigned> counter{0};
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The temporary file sits in the target's own folder because rename cannot cross file
        // systems. For "/p/Log.tcs" in process 42 with counter 0 the name is
        // "/p/.Log.tcs.part-42-0". StagingPid parses this format, so the two must change together.
        const std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + name + ".part-" +
                                 std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL and O_NOFOLLOW: never write through something planted at the name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_Fd = fd;
            m_Finished = false;
            m_FinalPath = finalPath;
            m_TempPath = temp;
            return true;
        }
        // Only a taken name is worth another try with the next number; other errors would just
        // repeat.
        if (errno != EEXIST) break;
    }
    DebugTrace("[ERROR]一時ファイル(%s)を作成できない", finalPath.c_str());
    return false;
}

bool CStagedFile::Write(std::string_view bytes) {
    if (m_Fd < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_Fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            DebugTrace("[ERROR]一時ファイル(%s)に書き込めない", m_TempPath.c_str());
            return false;
        }
        // write may accept fewer bytes than offered, so the loop goes on with the remainder.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool CStagedFile::CopyFrom(const std::string& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // After a failure the staged file holds a partial copy; the caller must not go on to
        // Finish and Commit.
        if (!Write(std::string_view(buffer, static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

bool CStagedFile::Finish(bool sync) {
    // Without an open file the earlier outcome is returned, so a second call after a success is
    // still true.
    if (m_Fd < 0) return m_Finished;
    const bool synced = !sync || ::fsync(m_Fd) == 0;
    // The close runs even when the sync failed, so the descriptor is released either way.
    const bool closed = ::close(m_Fd) == 0;
    m_Fd = -1;
    m_Finished = synced && closed;
    if (!m_Finished) DebugTrace("[ERROR]一時ファイル(%s)を閉じられない", m_TempPath.c_str());
    return m_Finished;
}

bool CStagedFile::Commit() {
    if (!m_Finished || m_TempPath.empty()) return false;
    if (::rename(m_TempPath.c_str(), m_FinalPath.c_str()) != 0) {
        DebugTrace("[ERROR]ファイル(%s)を置き換えられない", m_FinalPath.c_str());
        return false;
    }
    // The empty name marks the file as committed and leaves Discard nothing to unlink. After a
    // failed rename the name stays, so the destructor still removes the temporary file.
    m_TempPath.clear();
    return true;
}

void CStagedFile::Discard() {
    if (m_Fd >= 0) {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_TempPath.empty()) {
        ::unlink(m_TempPath.c_str());
        m_TempPath.clear();
    }
    m_Finished = false;
}

namespace {

bool AllDigits(std::string_view text) {
    // At most ten digits keep the later std::stoull within range, so it cannot throw.
    if (text.empty() || text.size() > 10) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsTempSuffix(std::string_view text) {
    if (text.size() != 6) return false;
    for (const char c : text) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

// The process id in a staging name of `name`; 0 when `entry` is not one.
pid_t StagingPid(const std::string& entry, const std::string& name) {
    // For ".Log.tcs.part-42-0.aB3dE9" and the name "Log.tcs" the rest is "42-0.aB3dE9". The suffix
    // has its six characters, the counter is "0" and the result is 42.
    const std::string head = "." + name + ".part-";
    if (entry.size() <= head.size() || entry.compare(0, head.size(), head) != 0) return 0;
    std::string_view rest(entry);
    rest.remove_prefix(head.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::string_view pid = rest.substr(0, dash);
    std::string_view counter = rest.substr(dash + 1);
    const size_t dot = counter.find('.');
    if (dot != std::string_view::npos) {
        if (!IsTempSuffix(counter.substr(dot + 1))) return 0;
        counter = counter.substr(0, dot);
    }
    if (!AllDigits(pid) || !AllDigits(counter)) return 0;
    const unsigned long long value = std::stoull(std::string(pid));
    // Zero already means "not a staging name", and kill would take it as the caller's whole
    // process group. The upper bound keeps the cast to pid_t from turning negative.
    if (value == 0 || value > 0x7FFFFFFFull) return 0;
    return static_cast<pid_t>(value);
}

// True when no process of this id runs any more.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

int RemoveStaleStagedFiles(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (name.empty()) return 0;
    int removed = 0;
    for (const std::string& entry : ListFolder(folder)) {
        const pid_t pid = StagingPid(entry, name);
        // Signal 0 only probes the process. A process of another user gives EPERM instead of
        // ESRCH, so it counts as running and its file stays.
        if (pid == 0 || pid == ::getpid() || !ProcessIsGone(pid)) continue;
        const std::string path = Join(folder, entry);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) {
            DebugTrace("残っていた一時ファイル(%s)を削除した", path.c_str());
            ++removed;
        }
    }
    return removed;
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    CStagedFile staged;
    // The first failing step skips the rest, and the destructor then removes the partial copy
    // while the target stays as it was.
    return staged.Create(target) && staged.CopyFrom(source) && staged.Finish() && staged.Commit();
}

}  // namespace varnex::project
