#pragma once
// Single-instance guard: an exclusive flock on a lock file. The kernel drops
// the lock when the process ends, however it ends, so a crash never leaves a
// stale lock behind.
//
//   varnex::CInstanceLock lock;
//   switch (lock.Acquire(varnex::InstanceLockPath("Varnex.exe"))) { ... }

#include <string>

namespace varnex {

enum class LockResult {
    Acquired,      // this process holds the lock now
    HeldElsewhere, // another process (or another CInstanceLock) holds it
    Failed,        // the lock file could not be opened or locked
};

class CInstanceLock {
public:
    CInstanceLock() = default;
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;
    ~CInstanceLock();

    // Opens (creating with mode 0600) the file and takes a non-blocking
    // exclusive flock. A symbolic link at the path is refused, so a planted
    // link in a shared temp folder cannot redirect the file.
    LockResult Acquire(const std::string& path);
    // Drops the lock and closes the file (the file itself stays).
    void Release();
    bool IsHeld() const { return m_Fd >= 0; }

private:
    int m_Fd = -1;
};

// "<runtime folder>/<name>-<uid>.lock": per user, because the temp folder that
// serves as the runtime folder without XDG_RUNTIME_DIR is shared by all users.
std::string InstanceLockPath(const std::string& name);

}  // namespace varnex
