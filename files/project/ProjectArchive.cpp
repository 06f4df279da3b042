/*
 * Packs the project's files into a zip archive and checks, lists or extracts such archives with
 * libzip. Reading goes through OpenAndPlan, which vets the entries' names and headers and returns
 * a plan in set order; Inspect, Verify and Unpack differ in what they do with it. ReadEntry then
 * streams an entry's data into a sink and holds it to the declared size. Packing and unpacking
 * both build new files beside their targets and rename them only when complete, so a failure
 * before the renames leaves the old files alone.
 */
#include "files/project/ProjectArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files/TextCodec.h"
#include "files/project/FileOps.h"
#include "files/project/ProjectPaths.h"
#include "store/DebugTrace.h"

namespace varnex::project {

namespace {

// The trace gets the text even when the caller passed no error string.
void SetError(std::string* error, const std::string& text) {
    DebugTrace("[ERROR]%s", text.c_str());
    if (error != nullptr) *error = text;
}

std::string ZipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    // The text belongs to the zip_error_t, so it is copied before zip_error_fini releases it.
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// Discarding closes the archive without writing anything, which suits the read-only handles, and
// as a deleter it covers each early return.
struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// A name that could mean a place other than a plain file in the target
// folder: empty, "." or "..", a separator of either kind, a drive or stream
// colon, or a control character.
bool IsUnsafeEntryName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return true;
    for (const char c : name) {
        // Plain char may be signed. Bytes of UTF-8 names from 0x80 up would then be negative and
        // fall under the 0x20 test, which would refuse Japanese names.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

// Canonical set name of an entry '<p>_<set name>' (p not empty); nullptr for
// other names.
const char* SetNameOfEntry(const std::string& name) {
    for (const ProjectFile& f : ProjectFileSet()) {
        const std::string tail = f.name;
        // The two extra characters are the underscore and at least one character of prefix. For
        // "Log_at.csv" and the set name "at.csv", 10 is at least 8, cut is 4 and the character at
        // 3 is the underscore.
        if (name.size() < tail.size() + 2) continue;
        const size_t cut = name.size() - tail.size();
        if (name[cut - 1] == '_' && EqualsNoCase(name.substr(cut), tail)) return f.name;
    }
    return nullptr;
}

int SetOrder(const std::string& setName) {
    const auto& set = ProjectFileSet();
    for (size_t i = 0; i < set.size(); ++i)
        if (setName == set[i].name) return static_cast<int>(i);
    // A name outside the set sorts behind all set names.
    return static_cast<int>(set.size());
}

// The index is the entry's position in the archive. It has to travel with the member because
// sorting the plan separates the two orders.
struct PlannedEntry {
    zip_uint64_t index = 0;
    ArchiveMember member;
};

// Opens the archive read-only and checks every entry; fills the entries of
// the project set to extract, in set order.
ZipPtr OpenAndPlan(const std::string& archivePath, const std::string& prefix, const ArchiveLimits& limits,
                   std::vector<PlannedEntry>& plan, std::string* error) {
    plan.clear();
    struct stat st;
    // Folders, pipes and devices are turned away before libzip opens the path. A link to a regular
    // file passes, since stat follows it.
    if (::stat(archivePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetError(error, "archive " + archivePath + " is not a file");
        return nullptr;
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks while opening and fail if the
    // archive's records contradict each other.
    ZipPtr za(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        SetError(error, "archive " + archivePath + " cannot be opened: " + ZipErrorText(code));
        return nullptr;
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || count > limits.maxEntries) {
        SetError(error, "archive " + archivePath + " has " + std::to_string(count) + " entries (at most " +
                            std::to_string(limits.maxEntries) + ")");
        return nullptr;
    }

    std::vector<PlannedEntry> candidates;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        zip_stat_t zs;
        zip_stat_init(&zs);
        // The raw flag asks for the name's bytes as stored. By default libzip guesses the encoding
        // and may convert from CP437, and the CP932 decoding below would then work on altered
        // bytes.
        if (zip_stat_index(za.get(), index, ZIP_FL_ENC_RAW, &zs) != 0 || (zs.valid & ZIP_STAT_NAME) == 0) {
            SetError(error, "archive entry " + std::to_string(i) + " cannot be read");
            return nullptr;
        }
        // Zip tools on Windows store the names in CP932 without the UTF-8
        // flag; a second byte of such a name can be 0x5C (表 is 95 5C), so
        // the name is decoded before it is searched for separators.
        const std::string raw = zs.name;
        std::string name;
        if (IsValidUtf8(raw)) {
            name = raw;
        } else {
            DecodeCp932(raw, name);
        }
        if (IsUnsafeEntryName(name)) {
            SetError(error, "archive entry name '" + name + "' is not a plain file name");
            return nullptr;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Unix tools keep the file mode in the upper 16 bits. A symbolic link with mode
            // 0120777 has the attributes 0xA1FF0000 and is refused, while an entry without type
            // bits passes.
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
                SetError(error, "archive entry '" + name + "' is not a regular file");
                return nullptr;
            }
        }
        if ((zs.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && zs.encryption_method != ZIP_EM_NONE) {
            SetError(error, "archive entry '" + name + "' is encrypted");
            return nullptr;
        }
        // An entry with no known size is refused too, because ReadEntry later measures the data
        // against this value.
        if ((zs.valid & ZIP_STAT_SIZE) == 0 || zs.size > limits.maxEntryBytes) {
            SetError(error, "archive entry '" + name + "' is larger than " +
                                std::to_string(limits.maxEntryBytes) + " bytes");
            return nullptr;
        }
        if ((zs.valid & ZIP_STAT_COMP_METHOD) != 0 && !zip_compression_method_supported(zs.comp_method, 0)) {
            SetError(error, "archive entry '" + name + "' uses an unsupported compression");
            return nullptr;
        }
        // The checks above apply to foreign entries as well: a bad name or size refuses the whole
        // archive, even for an entry that would have been ignored here.
        const char* setName = SetNameOfEntry(name);
        if (setName == nullptr) {
            DebugTrace("archive entry '%s' is not a project file: ignored", name.c_str());
            continue;
        }
        candidates.push_back({index, {name, setName, zs.size}});
    }

    // Which prefix's entries belong to the project: the given one, or else
    // the single prefix of all entries (an archive renamed after saving).
    auto prefixOf = [](const PlannedEntry& e) {
        // Takes off the set name and the underscore before it: "Log_at.csv" has 10 characters,
        // less 6 and 1 leaves "Log". The set name's length fits because it differs from the stored
        // tail in case at most.
        return e.member.storedName.substr(0, e.member.storedName.size() - e.member.setName.size() - 1);
    };
    bool anyGiven = false;
    // This needs a pass of its own, since whether the given prefix occurs must be known before the
    // first candidate can be kept or dropped.
    for (const PlannedEntry& e : candidates) anyGiven = anyGiven || EqualsNoCase(prefixOf(e), prefix);
    for (const PlannedEntry& e : candidates) {
        if (anyGiven && !EqualsNoCase(prefixOf(e), prefix)) {
            DebugTrace("archive entry '%s' has another prefix: ignored", e.member.storedName.c_str());
            continue;
        }
        // With no match for the given prefix, the candidates must share the first one's prefix,
        // here compared exactly, including case.
        if (!anyGiven && prefixOf(e) != prefixOf(candidates.front())) {
            SetError(error, "archive holds files of several projects ('" + candidates.front().member.storedName +
                                "', '" + e.member.storedName + "')");
            return nullptr;
        }
        for (const PlannedEntry& p : plan) {
            // Two entries of one set name would be written to the same target. This can happen
            // because names match without regard to case, as with "Log_at.csv" and "Log_AT.csv".
            if (p.member.setName == e.member.setName) {
                SetError(error, "archive holds " + e.member.setName + " twice ('" + p.member.storedName + "', '" +
                                    e.member.storedName + "')");
                return nullptr;
            }
        }
        plan.push_back(e);
    }
    if (plan.empty()) {
        SetError(error, "archive " + archivePath + " holds no project file");
        return nullptr;
    }
    // Callers thus see the members in set order, however the archive was written.
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedEntry& a, const PlannedEntry& b) {
        return SetOrder(a.member.setName) < SetOrder(b.member.setName);
    });
    return za;
}

// Reads one entry to its end (the zip library checks the CRC there), never
// more than the bound, handing the bytes to `sink` (false: it could not take
// them; `target` names the file in the error).
template <typename Sink>
bool ReadEntry(zip_t* za, const PlannedEntry& entry, const ArchiveLimits& limits, const std::string& target,
               Sink sink, std::string* error) {
    zip_file_t* zf = zip_fopen_index(za, entry.index, 0);
    if (zf == nullptr) {
        SetError(error, "archive entry '" + entry.member.storedName + "' cannot be opened: " +
                            zip_strerror(za));
        return false;
    }
    char buffer[65536];
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
        if (n < 0) {
            SetError(error, "archive entry '" + entry.member.storedName + "' is damaged: " + zip_file_strerror(zf));
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The test comes before the sink, so bytes beyond the declared size are never handed on,
        // however far the compressed data would expand.
        if (total > limits.maxEntryBytes || total > entry.member.size) {
            SetError(error, "archive entry '" + entry.member.storedName + "' holds more data than it declares");
            ok = false;
            break;
        }
        if (!sink(std::string_view(buffer, static_cast<size_t>(n)))) {
            SetError(error, "cannot write " + target);
            ok = false;
            break;
        }
    }
    // The entry is closed on the failure paths too; testing ok afterwards keeps the first error
    // text from being replaced.
    if (zip_fclose(zf) != 0 && ok) {
        SetError(error, "archive entry '" + entry.member.storedName + "' is damaged");
        ok = false;
    }
    // Too much data was caught in the loop, so a difference here means that the stream ended
    // early.
    if (ok && total != entry.member.size) {
        SetError(error, "archive entry '" + entry.member.storedName + "' is shorter than it declares");
        ok = false;
    }
    return ok;
}

}  // namespace

std::string ArchivePathOf(const std::string& folder, const std::string& prefix) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path + prefix + kArchiveExtension;
}

bool PackArchive(const std::string& folder, const std::string& prefix, const std::string& archivePath,
                 std::string* error) {
    DebugTrace("START");
    if (folder.empty() || archivePath.empty() || !IsUsableProjectPrefix(prefix)) {
        SetError(error, "a folder, an archive and a prefix without '/' are needed");
        return false;
    }
    std::vector<std::pair<std::string, std::string>> files;   // entry name, source path
    for (const ProjectFile& f : ProjectFileSet()) {
        // The source may be a case variant, but the entry name takes the set's spelling: a file
        // "Log_AT.csv" is stored as "Log_at.csv" when the set says "at.csv".
        const std::string source = PickProjectFile(folder, prefix, f.name);
        if (!source.empty()) files.emplace_back(prefix + "_" + f.name, source);
    }
    if (files.empty()) {
        SetError(error, "no project file '" + prefix + "_*.csv' in " + folder);
        return false;
    }

    // A name beside the archive that nobody uses; the archive is built there
    // and renamed onto its name only when complete.
    CStagedFile reserve;
    // Create also clears away stale staging files of this archive, including the ones libzip left
    // under its own suffix.
    if (!reserve.Create(archivePath)) {
        SetError(error, "cannot create a file beside " + archivePath);
        return false;
    }
    // A copy is needed, because Discard clears the path that TempPath refers to.
    const std::string temp = reserve.TempPath();
    reserve.Discard();   // libzip creates the file itself (exclusively, below)

    int code = 0;
    // ZIP_EXCL makes the open fail if something has taken the name since the reservation was given
    // up.
    zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (za == nullptr) {
        SetError(error, "cannot create " + temp + ": " + ZipErrorText(code));
        return false;
    }
    for (const auto& [entryName, source] : files) {
        // libzip only notes the path here and reads the file during zip_close. The sources must
        // stay in place until then, and a read error can show up as late as that call.
        zip_source_t* src = zip_source_file(za, source.c_str(), 0, -1);
        if (src == nullptr) {
            SetError(error, "cannot read " + source + ": " + zip_strerror(za));
            zip_discard(za);
            return false;
        }
        const zip_int64_t index = zip_file_add(za, entryName.c_str(), src, ZIP_FL_ENC_GUESS);
        // A successful add hands the source over to the archive. After a failed one it still
        // belongs to this function and must be freed before the archive is discarded.
        if (index < 0) {
            SetError(error, "cannot add " + entryName + ": " + zip_strerror(za));
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // Records a regular file with mode 0644 in the upper 16 bits, the place where OpenAndPlan
        // looks for the type.
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
        // Our choice: the fastest deflate level. The window waits for the
        // save, and number text compresses nearly as well at level 1.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // A failed zip_close leaves the handle open, so it still has to be discarded.
    if (zip_close(za) != 0) {
        SetError(error, "cannot write " + temp + ": " + zip_strerror(za));
        zip_discard(za);
        ::unlink(temp.c_str());
        return false;
    }
    // libzip has written and renamed its own file; push it to the disk before
    // it replaces the archive.
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    // If the sync or the rename fails, the new file is removed and the previous archive stays as
    // it was.
    if (!synced || ::rename(temp.c_str(), archivePath.c_str()) != 0) {
        SetError(error, "cannot replace " + archivePath);
        ::unlink(temp.c_str());
        return false;
    }
    DebugTrace("END");
    return true;
}

bool PackProject(const std::string& folder, const std::string& prefix, std::string* error) {
    return PackArchive(folder, prefix, ArchivePathOf(folder, prefix), error);
}

bool InspectArchive(const std::string& archivePath, const std::string& prefix, std::vector<ArchiveMember>& members,
                    std::string* error, const ArchiveLimits& limits) {
    members.clear();
    std::vector<PlannedEntry> plan;
    // Only names and headers are examined here; damaged data inside an entry goes unnoticed until
    // something reads it, as VerifyArchive does.
    ZipPtr za = OpenAndPlan(archivePath, prefix, limits, plan, error);
    if (!za) return false;
    for (const PlannedEntry& e : plan) members.push_back(e.member);
    return true;
}

bool VerifyArchive(const std::string& archivePath, const std::string& prefix, std::vector<ArchiveMember>& members,
                   std::string* error, const ArchiveLimits& limits) {
    members.clear();
    std::vector<PlannedEntry> plan;
    ZipPtr za = OpenAndPlan(archivePath, prefix, limits, plan, error);
    if (!za) return false;
    for (const PlannedEntry& e : plan) {
        // The sink drops the bytes. Reading to the end is the point, since the CRC and the
        // declared size are checked on the way.
        if (!ReadEntry(za.get(), e, limits, e.member.storedName, [](std::string_view) { return true; }, error))
            return false;
    }
    // Filled only after the last entry has passed, so a failure leaves the list empty.
    for (const PlannedEntry& e : plan) members.push_back(e.member);
    return true;
}

bool UnpackArchive(const std::string& archivePath, const std::string& targetFolder, const std::string& prefix,
                   std::string* error, const ArchiveLimits& limits, UnpackSync sync) {
    DebugTrace("START");
    if (targetFolder.empty() || !IsUsableProjectPrefix(prefix)) {
        SetError(error, "a folder and a prefix without '/' are needed");
        return false;
    }
    std::vector<PlannedEntry> plan;
    ZipPtr za = OpenAndPlan(archivePath, prefix, limits, plan, error);
    if (!za) return false;

    std::string folder = targetFolder;
    if (folder.back() != '/') folder.push_back('/');
    // Sized once and never grown. On an early return the vector's destructor removes the staged
    // files that were not committed.
    std::vector<CStagedFile> staged(plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        // The target takes the given prefix, not the stored one: "Old_at.csv" from an archive
        // since renamed to "New.tcs" comes out as "New_at.csv".
        const std::string target = folder + prefix + "_" + plan[i].member.setName;
        if (!staged[i].Create(target)) {
            SetError(error, "cannot create a file beside " + target);
            return false;   // the staged files remove themselves
        }
        CStagedFile& out = staged[i];
        if (!ReadEntry(za.get(), plan[i], limits, target, [&out](std::string_view b) { return out.Write(b); },
                       error))
            return false;
        // Finish closes the file in either mode; sync only decides whether the data is forced to
        // the disk first.
        if (!staged[i].Finish(sync == UnpackSync::ToDisk)) {
            SetError(error, "cannot write " + target);
            return false;
        }
    }
    // The renames start only after the last entry has been read and closed, so a damaged entry
    // anywhere in the archive leaves the existing project files untouched.
    for (CStagedFile& file : staged) {
        if (!file.Commit()) {
            SetError(error, "cannot replace " + file.FinalPath());
            return false;
        }
    }
    DebugTrace("END");
    return true;
}

bool UnpackProject(const std::string& folder, const std::string& prefix, std::string* error, UnpackSync sync) {
    // The empty braces stand for the default ArchiveLimits.
    return UnpackArchive(ArchivePathOf(folder, prefix), folder, prefix, error, {}, sync);
}

// Takes the mode in either case, so "C" packs like "c". The caller learns only success or failure;
// the reason goes to the trace, except for an empty folder or prefix, which returns false
// silently.
bool RunArchiver(const std::string& mode, const std::string& folder, const std::string& prefix) {
    std::string m = mode;
    for (char& c : m)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (folder.empty() || prefix.empty()) return false;
    if (m == "c") return PackProject(folder, prefix);
    if (m == "e") return UnpackProject(folder, prefix);
    DebugTrace("[ERROR]unknown archiver mode (%s)", mode.c_str());
    return false;
}

}  // namespace varnex::project
