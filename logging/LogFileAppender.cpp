#include "logging/LogFileAppender.h"

#include <cerrno>

void CLogFileAppender::SetFileSystem(ILogFileSystem& fs) {
    Close();
    m_Fs = &fs;
}

int CLogFileAppender::Create(const std::string& path) {
    Close();
    m_Path = path;
    m_Length = 0;
    m_Dirty = true;   // an earlier content is cut when the file is first opened
    m_WasOpened = false;
    return Ready();
}

int CLogFileAppender::Ready() {
    if (m_Fd < 0) {
        if (const int rc = m_Fs->Open(m_Path, ILogFileSystem::OpenMode::kKeep, m_Fd)) {
            m_Fd = -1;
            return rc;
        }
        m_WasOpened = true;
    }
    if (m_Dirty) {
        if (const int rc = m_Fs->Truncate(m_Fd, m_Length)) return rc;
        m_Dirty = false;
    }
    return 0;
}

int CLogFileAppender::Append(std::string_view bytes) {
    if (m_Path.empty()) return EBADF;
    if (const int rc = Ready()) return rc;
    if (const int rc = m_Fs->WriteAt(m_Fd, m_Length, bytes)) {
        m_Dirty = true;
        return rc;
    }
    m_Length += bytes.size();
    return 0;
}

int CLogFileAppender::Close() {
    if (m_Fd < 0) return 0;
    int rc = 0;
    // A failed write left bytes past the last whole line: cut them before closing.
    if (m_Dirty) rc = m_Fs->Truncate(m_Fd, m_Length);
    if (rc == 0) m_Dirty = false;
    const int closed = m_Fs->Close(m_Fd);
    m_Fd = -1;
    return rc != 0 ? rc : closed;
}
