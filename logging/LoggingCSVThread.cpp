#include "logging/LoggingCSVThread.h"

#include "logging/LoggingRules.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

CLoggingCSVThread::CLoggingCSVThread(varnex::IClock& clock) : CLoggingThread(clock) {}

CLoggingCSVThread::~CLoggingCSVThread() {
    if (IsRunning()) Stop();
}

int CLoggingCSVThread::Prepare(ILoggingObserver* observer) {
    CLoggingThread::Prepare(observer);
    m_Set = m_Mode == kModeAt ? CLogBuffers::kAtSet : CLogBuffers::kRisingSet;
    return 0;
}

std::string CLoggingCSVThread::GetPath() const {
    std::lock_guard<std::mutex> lock(m_FileLock);
    return m_Path;
}

int CLoggingCSVThread::Start() {
    if (IsRunning()) return 0;
    {
        std::lock_guard<std::mutex> lock(m_FileLock);
        const CSettingData* settings = GetSettingData();
        const std::string folder = settings->GetWorkFolder();
        const std::string prefix = settings->GetProjectPrefix();
        bool opened;
        if (m_Mode == kModeAt) {
            opened = m_logAt.SaveOpenAt(folder, prefix);
            m_Path = MakeProjectFilePath(folder, prefix, CLog_AT::kFileName);
            DebugTrace("logAt.SaveOpenAt() called.");
        } else {
            opened = m_logData.SaveOpenDt(folder, prefix);
            m_Path = MakeProjectFilePath(folder, prefix, CLog_AT::kDataFileName);
            DebugTrace("logAt.SaveOpenDt() called.");
        }
        m_OpenFailed.store(!opened);
        m_Written.store(0);
        m_WriteFailures.store(0);
        m_bStopping.store(false);
    }
    // The file is open before the first step, so no step finds it closed.
    if (m_Buffers) m_Buffers->SetWaker(m_Set, &WakeEvent());
    const int rc = StartWorker();
    if (rc != 0) {
        if (m_Buffers) m_Buffers->SetWaker(m_Set, nullptr);
        std::lock_guard<std::mutex> lock(m_FileLock);
        m_bStopping.store(true);
        File().SaveClose();
    }
    return rc;
}

void CLoggingCSVThread::WriteBuffered() {
    if (!m_Buffers) return;
    const std::vector<LogBufferRecord> records = m_Buffers->TakeAll(m_Set);
    CLog_AT& file = File();
    for (const LogBufferRecord& r : records) {
        const bool ok = file.SaveData(varnex::logging::FormatLogDate(r.time),
                                      varnex::logging::FormatLogTime(r.time), r.pv, r.mv, r.sp);
        DebugTrace(m_Mode == kModeAt ? "logAt.SaveData() called." : "logData.SaveData() called.");
        if (ok)
            m_Written.fetch_add(1);
        else
            m_WriteFailures.fetch_add(1);
    }
}

void CLoggingCSVThread::Execute() {
    if (m_bStopping.load()) return;
    std::lock_guard<std::mutex> lock(m_FileLock);
    // Stop may have flushed and closed the file while this step waited.
    if (m_bStopping.load()) return;
    WriteBuffered();
}

void CLoggingCSVThread::Stop() {
    if (!IsRunning()) {
        DebugTrace("No thread handle.");
        return;
    }
    m_bStopping.store(true);
    if (m_Buffers) m_Buffers->SetWaker(m_Set, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_FileLock);
        WriteBuffered();
        File().SaveClose();
        DebugTrace(m_Mode == kModeAt ? "logAt.SaveClose() called." : "logData.SaveClose() called.");
    }
    EndWorker();
}
