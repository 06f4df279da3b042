#pragma once
// A log file appended one whole piece at a time, which never keeps a broken
// or doubled line. It remembers the length after the last complete write: a
// write that failed part-way (a full disk) is cut back to that length before
// the next attempt, and a file that could not be opened is opened again at
// the next attempt.
//
//   CLogFileAppender file(PosixLogFileSystem());
//   file.Create(path);                    // empty; on failure Append tries again
//   if (file.Append(line) != 0) { ...keep the line, try again later... }
//   file.Close();
//
// Results are 0 or errno values (ILogFileSystem). Not thread-safe: the owner
// serialises the calls.

#include <cstdint>
#include <string>
#include <string_view>

#include "logging/LogFileSystem.h"

class CLogFileAppender {
public:
    explicit CLogFileAppender(ILogFileSystem& fs) : m_Fs(&fs) {}
    ~CLogFileAppender() { Close(); }
    CLogFileAppender(const CLogFileAppender&) = delete;
    CLogFileAppender& operator=(const CLogFileAppender&) = delete;

    // The file system of the next Create (the current file is closed first).
    void SetFileSystem(ILogFileSystem& fs);
    // Makes `path` the file, emptied (an earlier content is cut).
    int Create(const std::string& path);
    // Writes the bytes after the last complete write.
    int Append(std::string_view bytes);
    int Close();

    // Bytes of complete writes since Create.
    std::uint64_t Length() const { return m_Length; }
    bool IsOpen() const { return m_Fd >= 0; }
    // The file has been open at some time since Create.
    bool WasOpened() const { return m_WasOpened; }
    const std::string& Path() const { return m_Path; }

private:
    // Opens the file when it is not open and cuts what a failed write left.
    int Ready();

    ILogFileSystem* m_Fs;
    std::string m_Path;
    int m_Fd = -1;
    std::uint64_t m_Length = 0;
    bool m_Dirty = false;   // the file may hold more than m_Length bytes
    bool m_WasOpened = false;
};
