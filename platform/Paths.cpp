/*
 * Finds folders from the process link, environment variables and the user's directory
 * configuration, falling back step by step to fixed defaults. Environment values for the documents
 * and runtime folders count only when absolute, so a relative one is passed over for the next
 * source. Results are not cached; each lookup reads its sources again.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace varnex {

std::string ExecutableFolder() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return (home != nullptr && *home != '\0') ? home : "/tmp";
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs.
std::string DocumentsFromUserDirs() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        (configHome != nullptr && *configHome != '\0') ? configHome : Home() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with HOME=/home/u, "$HOME/Docs" becomes
        // "/home/u/Docs".
        if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
        // An empty or relative value does not end the search; a later matching line may still
        // supply the folder.
        if (!value.empty() && value[0] == '/') return value;
    }
    return "";
}

}  // namespace

std::string DocumentsFolder() {
    const char* env = std::getenv("XDG_DOCUMENTS_DIR");
    if (env != nullptr && env[0] == '/') return env;
    std::string fromFile = DocumentsFromUserDirs();
    if (!fromFile.empty()) return fromFile;
    return Home() + "/Documents";
}

std::string RuntimeFolder() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] == '/') return v;
    }
    return "/tmp";
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    // When both sides bring a slash, one is dropped: "/a/" and "/b" give "/a/b".
    if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
    return b.front() == '/' ? a + b : a + "/" + b;
}

}  // namespace varnex
