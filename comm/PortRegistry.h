#pragma once
// Port numbers for device paths.
//
// The store keeps the chosen port as a small number (ComPort, 0 = none
// chosen). Each device path gets a number the first time it is seen, counting
// up from 1, and keeps it for the life of the process, so a number chosen in
// the port dialog keeps naming the same device even when other ports come
// and go.

#include <mutex>
#include <string>
#include <vector>

namespace varnex {

class CPortRegistry {
public:
    // The number of a path, given on first sight.
    int NumberOf(const std::string& path);
    // The path of a number; "" for a number never given.
    std::string PathOf(int number) const;

    // Device paths the user names besides the discovered ports: the
    // comma-separated list in the environment variable VARNEX_PORTS (read
    // when asked) and the paths added here (the command line's --port).
    void AddExtraPath(const std::string& path);
    std::vector<std::string> ExtraPaths() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Paths;        // index + 1 = number
    std::vector<std::string> m_ExtraPaths;
};

// The process-wide registry.
CPortRegistry& PortRegistry();

// Splits a comma-separated list of paths; blanks around entries are
// dropped, empty entries skipped.
std::vector<std::string> SplitPortList(const std::string& text);

}  // namespace varnex
