#pragma once
// The list of serial ports a page or the port dialog can choose from.
//
// Ports come from a discovery source (by default: sysfs, plus the device
// paths the user names in VARNEX_PORTS or with --port, when they exist); each
// gets its port number from the port registry. The list is sorted by port
// number. The port name is the device path, the description is what the
// cable model is searched in.

#include <functional>
#include <string>
#include <vector>

#include "comm/PortRegistry.h"

namespace varnex {

class CSerialPortEnumItem {
public:
    CSerialPortEnumItem() = default;
    CSerialPortEnumItem(int number, std::string name, std::string description)
        : m_PortNumber(number), m_PortName(std::move(name)), m_Description(std::move(description)) {}
    virtual ~CSerialPortEnumItem() = default;
    CSerialPortEnumItem(const CSerialPortEnumItem&) = default;
    CSerialPortEnumItem& operator=(const CSerialPortEnumItem&) = default;

    int m_PortNumber = -1;
    std::string m_PortName;
    std::string m_Description;
};

struct PortCandidate {
    std::string path;
    std::string description;
};

// Fills the found ports in discovery order; false when discovery failed.
using PortDiscovery = std::function<bool(std::vector<PortCandidate>&)>;

// The machine's ports: sysfs under `sysfsRoot`, then the registry's extra
// paths that exist (an extra path equal to a discovered one is not repeated).
PortDiscovery SystemPortDiscovery(const std::string& sysfsRoot = "/sys",
                                  CPortRegistry* registry = nullptr);

class CSerialPortEnumerator {
public:
    // The machine's ports, numbered by the process-wide registry.
    CSerialPortEnumerator();
    CSerialPortEnumerator(PortDiscovery discovery, CPortRegistry& registry);
    virtual ~CSerialPortEnumerator() = default;
    CSerialPortEnumerator(CSerialPortEnumerator&&) = default;
    CSerialPortEnumerator& operator=(CSerialPortEnumerator&&) = default;

    // Rebuilds the list: 0, or -16 when discovery failed (the list is then
    // empty). (-15, an unsupported platform, does not arise here.)
    int DoEnumerate();
    int GetCount() const { return static_cast<int>(m_Items.size()); }
    // False for an index outside 0 .. count-1.
    bool GetPortItemInfo(int index, int& number, std::string& name, std::string& description) const;

private:
    PortDiscovery m_Discovery;
    CPortRegistry* m_Registry;
    std::vector<CSerialPortEnumItem> m_Items;
};

}  // namespace varnex
