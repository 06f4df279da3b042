/*
 * Holds an exclusive file lock through an open descriptor, which also serves as the sign of
 * ownership: it is stored only after the lock succeeds and reset on release.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"

namespace varnex {

CInstanceLock::~CInstanceLock() { Release(); }

LockResult CInstanceLock::Acquire(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return LockResult::Failed;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is read before close, which may overwrite it; EWOULDBLOCK means another holder,
        // and other errors count as a failure.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? LockResult::HeldElsewhere : LockResult::Failed;
    }
    m_Fd = fd;
    return LockResult::Acquired;
}

void CInstanceLock::Release() {
    if (m_Fd < 0) return;
    ::flock(m_Fd, LOCK_UN);
    ::close(m_Fd);
    m_Fd = -1;
}

std::string InstanceLockPath(const std::string& name) {
    return JoinPath(RuntimeFolder(), name + "-" + std::to_string(::getuid()) + ".lock");
}

}  // namespace varnex
