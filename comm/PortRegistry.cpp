/*
 * Maps device paths to small numbers and back, and gathers the paths a user names by hand. A
 * number is a position in a list that only grows, so no path is ever renumbered. One mutex guards
 * both lists, and the list splitter works on its argument alone, outside the lock.
 */
#include "comm/PortRegistry.h"

#include <algorithm>
#include <cstdlib>

namespace varnex {

int CPortRegistry::NumberOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = std::find(m_Paths.begin(), m_Paths.end(), path);
    // Index plus one: the third path stored gets 3, which leaves 0 free for "none chosen".
    if (it != m_Paths.end()) return static_cast<int>(it - m_Paths.begin()) + 1;
    m_Paths.push_back(path);
    return static_cast<int>(m_Paths.size());
}

std::string CPortRegistry::PathOf(int number) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (number < 1 || static_cast<size_t>(number) > m_Paths.size()) return {};
    return m_Paths[static_cast<size_t>(number) - 1];
}

void CPortRegistry::AddExtraPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (path.empty()) return;
    if (std::find(m_ExtraPaths.begin(), m_ExtraPaths.end(), path) == m_ExtraPaths.end())
        m_ExtraPaths.push_back(path);
}

std::vector<std::string> CPortRegistry::ExtraPaths() const {
    std::vector<std::string> paths;
    // Environment entries come first, and an added path already among them is not repeated: "a,b"
    // with b and c added gives a, b, c.
    if (const char* env = std::getenv("VARNEX_PORTS")) paths = SplitPortList(env);
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::string& p : m_ExtraPaths)
        if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    return paths;
}

CPortRegistry& PortRegistry() {
    static CPortRegistry registry;
    return registry;
}

std::vector<std::string> SplitPortList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= gives a text ending in a comma one last pass with an empty item, which is skipped;
    // `start` then passes the size and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(start, comma - start);
        const size_t b = item.find_first_not_of(" \t");
        const size_t e = item.find_last_not_of(" \t");
        item = (b == std::string::npos) ? std::string() : item.substr(b, e - b + 1);
        if (!item.empty() && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
        start = comma + 1;
    }
    return out;
}

}  // namespace varnex
