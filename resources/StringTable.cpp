/*
 * Looks a text up in the loaded language first and then in the built-in table. The built-in map is
 * built on first use and not changed afterwards, so it is read without a lock, while the language
 * map is shared and guarded by a mutex.
 */
#include "resources/StringTable.h"

#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

#include "store/NumberFormat.h"

namespace varnex {

namespace {

struct Entry {
    int id;
    const char* text;
};

constexpr Entry kBuiltin[] = {
#include "resources/StringsJa.inc"
};

const std::unordered_map<int, std::string>& Builtin() {
    static const std::unordered_map<int, std::string> table = [] {
        std::unordered_map<int, std::string> t;
        // emplace keeps the first entry of a repeated id.
        for (const Entry& e : kBuiltin) t.emplace(e.id, e.text);
        return t;
    }();
    return table;
}

std::mutex g_LanguageMutex;
std::unordered_map<int, std::string> g_Language;

// Fails on an unknown escape and on a backslash at the end of the text; `out` then holds a partial
// result.
bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i >= in.size()) return false;
        switch (in[i]) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case '\\': out.push_back('\\'); break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

std::string LoadString(int id) {
    {
        std::lock_guard<std::mutex> lock(g_LanguageMutex);
        auto it = g_Language.find(id);
        if (it != g_Language.end()) return it->second;
    }
    auto it = Builtin().find(id);
    return it == Builtin().end() ? std::string() : it->second;
}

bool HasString(int id) {
    {
        std::lock_guard<std::mutex> lock(g_LanguageMutex);
        if (g_Language.count(id) != 0) return true;
    }
    return Builtin().count(id) != 0;
}

bool LoadLanguageTable(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::unordered_map<int, std::string> table;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        size_t used = 0;
        const std::string idText = line.substr(0, tab);
        const long long id = ParseLongLong(idText);
        // Counts the digits so that the id must consist of nothing else: "+5", " 5" and "12a" are
        // refused whatever the parser makes of them.
        for (char c : idText) used += (c >= '0' && c <= '9') ? 1 : 0;
        std::string text;
        // The missing tab is tested first, because npos + 1 wraps to 0 and the whole line would be
        // taken as the text.
        if (tab == std::string::npos || used == 0 || used != idText.size() || id <= 0 || id > 65535 ||
            !Unescape(line.substr(tab + 1), text)) {
            if (error) *error = path + ":" + std::to_string(lineNo) + ": malformed line";
            return false;
        }
        // A later line with the same id replaces the earlier one.
        table[static_cast<int>(id)] = std::move(text);
    }
    // Locked only after the whole file has parsed, so lookups do not wait for file reading and
    // never see a half-loaded table.
    std::lock_guard<std::mutex> lock(g_LanguageMutex);
    g_Language = std::move(table);
    return true;
}

void UseBuiltinLanguage() {
    std::lock_guard<std::mutex> lock(g_LanguageMutex);
    g_Language.clear();
}

}  // namespace varnex
