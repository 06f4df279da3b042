#pragma once
// The real file system with switches that make it fail as a full disk or an
// unusable folder does, for the log writers' tests.

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "logging/LogFileSystem.h"

namespace varnex::test {

class CFaultyFileSystem : public ILogFileSystem {
public:
    explicit CFaultyFileSystem(std::string tempFolder) : m_Temp(std::move(tempFolder)) {}

    // Writes to every file whose path begins with one of `prefixes` fail with
    // ENOSPC after writing the first `partialBytes` bytes of the piece.
    void SetFull(std::vector<std::string> prefixes, size_t partialBytes = 0) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Full = std::move(prefixes);
        m_Partial = partialBytes;
    }
    // Opening a file under one of `prefixes` fails with EACCES.
    void SetUnopenable(std::vector<std::string> prefixes) {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Unopenable = std::move(prefixes);
    }
    void Heal() {
        SetFull({});
        SetUnopenable({});
    }

    int Open(const std::string& path, OpenMode mode, int& fd) override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (Under(path, m_Unopenable)) {
                fd = -1;
                return EACCES;
            }
        }
        const int rc = m_Real.Open(path, mode, fd);
        std::lock_guard<std::mutex> lock(m_Lock);
        if (rc == 0) m_Paths[fd] = path;
        return rc;
    }
    int WriteAt(int fd, std::uint64_t offset, std::string_view bytes) override {
        size_t partial = 0;
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            full = Under(m_Paths[fd], m_Full);
            partial = m_Partial;
        }
        if (!full) return m_Real.WriteAt(fd, offset, bytes);
        if (partial > 0) m_Real.WriteAt(fd, offset, bytes.substr(0, std::min(partial, bytes.size())));
        return ENOSPC;
    }
    int Truncate(int fd, std::uint64_t size) override { return m_Real.Truncate(fd, size); }
    int Close(int fd) override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Paths.erase(fd);
        }
        return m_Real.Close(fd);
    }
    int Remove(const std::string& path) override { return m_Real.Remove(path); }
    std::string TempFolder() const override { return m_Temp; }

private:
    static bool Under(const std::string& path, const std::vector<std::string>& prefixes) {
        for (const std::string& p : prefixes)
            if (path.compare(0, p.size(), p) == 0) return true;
        return false;
    }

    ILogFileSystem& m_Real = PosixLogFileSystem();
    std::string m_Temp;
    std::mutex m_Lock;
    std::vector<std::string> m_Full;
    size_t m_Partial = 0;
    std::vector<std::string> m_Unopenable;
    std::map<int, std::string> m_Paths;
};

}  // namespace varnex::test
