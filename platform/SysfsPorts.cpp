/*
 * Walks the tty class folder of sysfs, keeps the entries that have a device behind them and
 * returns them sorted. Each entry's device link is resolved to the real folder, and a climb from
 * there towards the root gathers the USB texts. The public listing function clears its output
 * first and turns exceptions into a failure, so a false result always comes with an empty list.
 * Names are ordered by a comparison that callers can also use on its own.
 */
#include "platform/SysfsPorts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace varnex {

namespace {

// First line of a sysfs attribute, without trailing white space; empty when
// the attribute is missing.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// The error_code overload makes a missing or unreadable path count as absent instead of throwing,
// so one odd folder does not end the listing.
bool HasFile(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

int GroupOf(const std::string& name) {
    if (name.rfind("ttyUSB", 0) == 0) return 0;
    if (name.rfind("ttyACM", 0) == 0) return 1;
    return 2;
}

// USB texts of the device behind a tty: walk up from the resolved device
// folder; the first folder with bInterfaceNumber is the interface, the first
// with idVendor the USB device. The walk stops at the sysfs root.
std::string UsbDescription(const fs::path& device, const fs::path& root) {
    std::string interfaceText;
    bool haveInterface = false;
    fs::path dir = device;
    // The climb is also limited to eight folders. A device that is not USB runs out of levels or
    // reaches the root and gets an empty text.
    for (int depth = 0; depth < 8 && !dir.empty(); ++depth) {
        if (dir == root || dir == dir.root_path()) break;
        // Only the first interface folder on the way up counts. The flag is set even when its text
        // is empty, so a folder further up cannot supply another one.
        if (!haveInterface && HasFile(dir / "bInterfaceNumber")) {
            haveInterface = true;
            interfaceText = ReadAttribute(dir / "interface");
        }
        if (HasFile(dir / "idVendor")) {
            std::vector<std::string> parts;
            for (const std::string& text :
                 {ReadAttribute(dir / "manufacturer"), ReadAttribute(dir / "product"), interfaceText}) {
                // Equal texts are kept once: manufacturer "X", product "X Cable" and interface "X
                // Cable" give "X X Cable".
                if (!text.empty() && std::find(parts.begin(), parts.end(), text) == parts.end())
                    parts.push_back(text);
            }
            std::string joined;
            for (const std::string& p : parts) {
                if (!joined.empty()) joined += ' ';
                joined += p;
            }
            return joined;
        }
        dir = dir.parent_path();
    }
    return {};
}

bool ListInto(const std::string& sysfsRoot, std::vector<SysfsSerialPort>& ports,
              const std::string& devRoot);

}  // namespace

// The group decides first, then the names are walked together, so ttyUSB2 comes before ttyUSB10
// although '1' is less than '2'.
bool SerialPortNameLess(const std::string& a, const std::string& b) {
    const int ga = GroupOf(a), gb = GroupOf(b);
    if (ga != gb) return ga < gb;
    // Natural order: a run of digits compares by its value.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // Without leading zeros the longer run is the larger number, so runs of any length
            // compare without overflow. An all-zero run finds npos, which min turns into its full
            // size, and becomes empty.
            na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
            nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    // Reached when the names differ at most in leading zeros, as ttyS07 and ttyS7 do. The plain
    // comparison gives such names a fixed order.
    return a < b;
}

bool ListSysfsSerialPorts(const std::string& sysfsRoot, std::vector<SysfsSerialPort>& ports,
                          const std::string& devRoot) {
    ports.clear();
    try {
        return ListInto(sysfsRoot, ports, devRoot);
    } catch (const std::exception&) {   // a folder vanished or became unreadable mid-walk
        ports.clear();
        return false;
    }
}

namespace {

bool ListInto(const std::string& sysfsRoot, std::vector<SysfsSerialPort>& ports,
              const std::string& devRoot) {
    const fs::path root(sysfsRoot);
    const fs::path classDir = root / "class" / "tty";
    std::error_code ec;
    fs::directory_iterator it(classDir, ec);
    if (ec) return false;
    std::error_code canonicalRootEc;
    // The device paths below are canonical, so the root must be too, or the climb would not
    // recognise it when sysfsRoot goes through a symbolic link.
    const fs::path canonicalRoot = fs::weakly_canonical(root, canonicalRootEc);
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        const fs::path link = entry.path() / "device";
        std::error_code linkEc;
        if (!fs::exists(link, linkEc)) continue;   // virtual terminals, pty masters, console
        const fs::path typeFile = entry.path() / "type";
        if (HasFile(typeFile) && ReadAttribute(typeFile) == "0") continue;   // placeholder UART
        std::error_code resolveEc;
        const fs::path device = fs::canonical(link, resolveEc);
        SysfsSerialPort port;
        port.name = name;
        port.devicePath = (fs::path(devRoot) / name).string();
        // A link that exists but cannot be resolved still yields a port, just without a
        // description.
        if (!resolveEc) port.description = UsbDescription(device, canonicalRootEc ? root : canonicalRoot);
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SysfsSerialPort& x, const SysfsSerialPort& y) {
        return SerialPortNameLess(x.name, y.name);
    });
    return true;
}

}  // namespace

}  // namespace varnex
