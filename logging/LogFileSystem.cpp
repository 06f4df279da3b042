/*
 * Carries out the log writers' file operations with POSIX calls and turns each failure into an
 * errno value. Open, WriteAt and Truncate repeat a call that a signal interrupted, so callers do
 * not meet EINTR from them. No state is kept between calls: the caller owns the descriptor and
 * passes the offset itself.
 */
#include "logging/LogFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class CPosixLogFileSystem : public ILogFileSystem {
public:
    int Open(const std::string& path, OpenMode mode, int& fd) override {
        fd = -1;
        if (path.empty()) return ENOENT;
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
        if (mode == OpenMode::kCreateNew) {
            flags |= O_EXCL;
        } else {
            // As every project file: the work folder is made when it is missing.
            const size_t slash = path.find_last_of('/');
            // A bare name has no folder to make, and for "/a.csv" the folder is the root.
            if (slash != std::string::npos && slash > 0) {
                const std::string folder = path.substr(0, slash);
                struct stat st;
                // EEXIST counts as success because the folder may have been made between stat and
                // mkdir.
                if (::stat(folder.c_str(), &st) != 0 && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
                    return errno;
            }
        }
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd < 0 ? errno : 0;
    }

    // pwrite may take only part of the data: if 60 of 100 bytes go out, the next pass writes the
    // other 40 at offset + 60.
    int WriteAt(int fd, std::uint64_t offset, std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            // Zero bytes without an error would repeat this loop forever.
            if (n == 0) return EIO;
            bytes.remove_prefix(static_cast<size_t>(n));
            offset += static_cast<std::uint64_t>(n);
        }
        return 0;
    }

    int Truncate(int fd, std::uint64_t size) override {
        int rc;
        do {
            rc = ::ftruncate(fd, static_cast<off_t>(size));
        } while (rc != 0 && errno == EINTR);
        return rc == 0 ? 0 : errno;
    }

    int Close(int fd) override {
        // Not retried on EINTR: the descriptor is released either way.
        return ::close(fd) == 0 ? 0 : errno;
    }

    int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

    std::string TempFolder() const override {
        const char* tmp = std::getenv("TMPDIR");
        // A relative TMPDIR would depend on the current directory, so it is passed over like an
        // unset one.
        if (tmp != nullptr && tmp[0] == '/') return tmp;
        return "/tmp";
    }
};

}  // namespace

ILogFileSystem& PosixLogFileSystem() {
    static CPosixLogFileSystem fs;
    return fs;
}

std::string LogFileErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text (which may not be in the buffer).
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    // The text may lie in the local buffer; returning a std::string copies it in time.
    return text != nullptr ? text : "error " + std::to_string(error);
}
