/*
 * Derives a project's folder, title and file names from path strings, and decides which prefixes
 * and names are acceptable. SplitProjectPath does not judge the title it cuts out; loading and
 * saving pass it to IsUsableProjectPrefix before building file names from it. The table in
 * ProjectFileSet is the one list of set names, and CanonicalProjectFileName searches it through
 * EqualsNoCase.
 */
#include "files/project/ProjectPaths.h"

#include "files/SeriesFiles.h"
#include "files/SettingFiles.h"
#include "platform/Paths.h"

namespace varnex::project {

std::string DefaultFolder() { return JoinPath(DocumentsFolder(), "Halvane Simulator"); }

std::string WorkFolderPath() { return JoinPath(DefaultFolder(), "system"); }

ProjectPathParts SplitProjectPath(const std::string& path) {
    ProjectPathParts parts;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        parts.folder = std::string(1, '.');
        parts.fileName = path;
    } else {
        // For "/Oven.tcs" the slash is at 0, and a length of 0 would give an empty folder instead
        // of the root.
        parts.folder = path.substr(0, slash == 0 ? 1 : slash);
        parts.fileName = path.substr(slash + 1);
    }
    const size_t dot = parts.fileName.rfind('.');
    // Only the last dot counts: "Oven.v2.tcs" gives "Oven.v2", while ".tcs" gives an empty title,
    // which IsUsableProjectPrefix refuses.
    parts.title = dot == std::string::npos ? parts.fileName : parts.fileName.substr(0, dot);
    return parts;
}

std::string NewProjectPath() {
    return JoinPath(DefaultFolder(), std::string(kNewProjectTitle) + kArchiveExtension);
}

const std::array<ProjectFile, 11>& ProjectFileSet() {
    // The size is part of the type: a missing row would leave a null name, which
    // CanonicalProjectFileName must not turn into a std::string.
    static const std::array<ProjectFile, 11> set = {{
        {CSet::kFileName, false},
        {CLog_condition::kFileName, false},
        {CLog_AT::kFileName, true},
        {CLog_Data::kFileName, true},
        {CModel::kFileName, false},
        {CData1::kFileName, false},
        {CData2::kFileName, false},
        {CData3::kFileName, false},
        {CSim_condition::kFileName, false},
        {CSim_data::kFileName, true},
        {CElse::kFileName, false},
    }};
    return set;
}

bool IsUsableProjectPrefix(const std::string& prefix, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why != nullptr) *why = reason;
        return false;
    };
    if (prefix.empty() || prefix.size() > kMaxProjectPrefixBytes) return refuse("must have 1..128 bytes");
    if (prefix == "." || prefix == "..") return refuse("must not be . or ..");
    // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative and
    // refused as below 0x20.
    for (unsigned char c : prefix) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return refuse("must not contain a slash, a backslash or a control character");
    }
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const char* CanonicalProjectFileName(const std::string& name) {
    for (const ProjectFile& f : ProjectFileSet())
        if (EqualsNoCase(name, f.name)) return f.name;
    return nullptr;
}

std::string ProjectPathFromArguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // Runs of blanks that the shell already split on come back as one.
        if (i > 0) joined.push_back(' ');
        joined += arguments[i];
    }
    const char* blanks = " \t\r\n\f\v";
    const size_t first = joined.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    const size_t last = joined.find_last_not_of(blanks);
    // `last` is inclusive: " a b " has first 1 and last 3, so 3 characters are kept.
    return joined.substr(first, last - first + 1);
}

}  // namespace varnex::project
