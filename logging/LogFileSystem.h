#pragma once
// The few file operations the log writers use, behind an interface so that a
// test can make them fail as a full disk does, without a real full disk.
//
//   ILogFileSystem& fs = PosixLogFileSystem();
//   int fd = -1;
//   if (fs.Open(path, ILogFileSystem::OpenMode::kKeep, fd) == 0) { ... fs.Close(fd); }
//
// Every operation returns 0 or an errno value (ENOSPC for a full disk).

#include <cstdint>
#include <string>
#include <string_view>

class ILogFileSystem {
public:
    enum class OpenMode {
        kKeep,        // for writing; created (with its folder, one level) when missing; content kept
        kCreateNew,   // a new file: fails with EEXIST when the name is taken
    };

    virtual ~ILogFileSystem() = default;
    // A descriptor for writing in `fd`.
    virtual int Open(const std::string& path, OpenMode mode, int& fd) = 0;
    // Writes all bytes at the offset. On failure a part may have been written.
    virtual int WriteAt(int fd, std::uint64_t offset, std::string_view bytes) = 0;
    // Cuts (or extends) the file to `size` bytes.
    virtual int Truncate(int fd, std::uint64_t size) = 0;
    virtual int Close(int fd) = 0;
    virtual int Remove(const std::string& path) = 0;
    // The folder for files that fit nowhere else: $TMPDIR, else /tmp.
    virtual std::string TempFolder() const = 0;
};

// The real file system (stateless; shared by every writer).
ILogFileSystem& PosixLogFileSystem();

// The system's text of an errno value ("No space left on device").
std::string LogFileErrorText(int error);
