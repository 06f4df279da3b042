/*
 * Builds the numbered, sorted list of serial ports that callers read by index. A discovery
 * function fills raw candidates in its own order; DoEnumerate then drops empty and repeated paths,
 * asks the registry for each number and inserts in number order. The list is empty until
 * DoEnumerate has run, and an index holds only until the next run.
 */
#include "comm/SerialPortEnumerator.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/SysfsPorts.h"
#include "store/DebugTrace.h"

namespace varnex {

PortDiscovery SystemPortDiscovery(const std::string& sysfsRoot, CPortRegistry* registry) {
    return [sysfsRoot, registry](std::vector<PortCandidate>& found) {
        found.clear();
        std::vector<SysfsSerialPort> ports;
        // A sysfs failure ends the discovery before the extra paths are looked at, so named
        // devices alone do not make a list.
        if (!ListSysfsSerialPorts(sysfsRoot, ports)) return false;
        for (const SysfsSerialPort& p : ports) found.push_back({p.devicePath, p.description});
        // Resolved at each call; a registry passed in is held by pointer and must outlive the
        // returned function.
        CPortRegistry& reg = registry != nullptr ? *registry : PortRegistry();
        for (const std::string& path : reg.ExtraPaths()) {
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const PortCandidate& c) { return c.path == path; });
            struct stat st {};
            // Like an unplugged cable, a named device that is not there is not listed.
            if (!known && ::stat(path.c_str(), &st) == 0) found.push_back({path, ""});
        }
        return true;
    };
}

CSerialPortEnumerator::CSerialPortEnumerator()
    : m_Discovery(SystemPortDiscovery()), m_Registry(&PortRegistry()) {}

CSerialPortEnumerator::CSerialPortEnumerator(PortDiscovery discovery, CPortRegistry& registry)
    : m_Discovery(std::move(discovery)), m_Registry(&registry) {}

int CSerialPortEnumerator::DoEnumerate() {
    m_Items.clear();
    std::vector<PortCandidate> found;
    bool ok = false;
    try {
        // An empty function counts as a failed discovery, as does one that throws; both end in
        // -16.
        ok = m_Discovery && m_Discovery(found);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        DebugTrace("[ERROR]Serial port discovery failed.");
        m_Items.clear();
        return -16;
    }
    for (const PortCandidate& c : found) {
        if (c.path.empty()) continue;
        // The first candidate with a path wins, so its description is the one kept.
        const bool seen = std::any_of(m_Items.begin(), m_Items.end(),
                                      [&](const CSerialPortEnumItem& i) { return i.m_PortName == c.path; });
        if (seen) continue;
        CSerialPortEnumItem item(m_Registry->NumberOf(c.path), c.path, c.description);
        // Before the first item with a greater number, after equal ones.
        auto pos = std::upper_bound(m_Items.begin(), m_Items.end(), item.m_PortNumber,
                                    [](int n, const CSerialPortEnumItem& i) { return n < i.m_PortNumber; });
        m_Items.insert(pos, std::move(item));
    }
    return 0;
}

bool CSerialPortEnumerator::GetPortItemInfo(int index, int& number, std::string& name,
                                            std::string& description) const {
    // On false the output arguments keep their old values.
    if (index < 0 || index >= GetCount()) return false;
    const CSerialPortEnumItem& item = m_Items[static_cast<size_t>(index)];
    number = item.m_PortNumber;
    name = item.m_PortName;
    description = item.m_Description;
    return true;
}

}  // namespace varnex
