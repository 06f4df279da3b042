/*
 * Moves samples from the shared buffers into a CSV log file and keeps them in memory while the
 * file refuses writes. Start opens the file, registers the wake event and starts the worker, whose
 * steps run TakeBuffered and then WriteHeld, oldest record first. Stop does both once more, puts
 * what is still held into a separate file and closes the log. m_FileLock guards the file, the held
 * records and the counts; the helpers that use them expect the caller to hold it.
 */
#include "logging/LoggingCSVThread.h"

#include <cerrno>

#include "files/SeriesFiles.h"
#include "logging/LoggingRules.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace {

// Names tried in one folder for the records a log file could not take.
constexpr int kSaveNameTries = 100;

// "/w/PJ1_Log_data.csv" -> "/w/PJ1_Log_data-unsaved".
std::string UnsavedBase(const std::string& logPath) {
    std::string base = logPath;
    const std::string ext = ".csv";
    if (base.size() >= ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
        base.resize(base.size() - ext.size());
    return base + "-unsaved";
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CLoggingCSVThread::CLoggingCSVThread(varnex::IClock& clock) : CLoggingThread(clock) {}

CLoggingCSVThread::~CLoggingCSVThread() {
    // The worker runs this class's Execute, so it has to end before this part of the object is
    // destroyed.
    if (IsRunning()) Stop();
}

void CLoggingCSVThread::SetFileSystem(ILogFileSystem& fs) {
    std::lock_guard<std::mutex> lock(m_FileLock);
    m_Fs = &fs;
}

int CLoggingCSVThread::Prepare(ILoggingObserver* observer) {
    CLoggingThread::Prepare(observer);
    m_Set = m_Mode == kModeAt ? CLogBuffers::kAtSet : CLogBuffers::kRisingSet;
    return 0;
}

std::string CLoggingCSVThread::GetPath() const {
    std::lock_guard<std::mutex> lock(m_FileLock);
    return m_Facts.path;
}

long CLoggingCSVThread::GetWritten() const {
    std::lock_guard<std::mutex> lock(m_FileLock);
    return m_Facts.written;
}

LogWriteFacts CLoggingCSVThread::GetFacts() const {
    std::lock_guard<std::mutex> lock(m_FileLock);
    LogWriteFacts facts = m_Facts;
    // Worked out at each call, since a later write may still open a file that Start could not.
    // Before the first Start the path is empty and this stays false.
    facts.openFailed = !facts.path.empty() && !m_File.WasOpened();
    return facts;
}

int CLoggingCSVThread::Start() {
    if (IsRunning()) return 0;
    {
        std::lock_guard<std::mutex> lock(m_FileLock);
        const CSettingData* settings = GetSettingData();
        const std::string folder = settings->GetWorkFolder();
        const std::string prefix = settings->GetProjectPrefix();
        m_Facts = LogWriteFacts();
        m_Facts.path =
            MakeProjectFilePath(folder, prefix, m_Mode == kModeAt ? CLog_AT::kFileName : CLog_AT::kDataFileName);
        m_Held.clear();
        m_HeldFailed = 0;
        m_Failing = false;
        m_RecoveredSinceFailure = 0;
        m_File.SetFileSystem(*m_Fs);
        const int rc = m_File.Create(m_Facts.path);
        DebugTrace(m_Mode == kModeAt ? "logAt.SaveOpenAt() called." : "logAt.SaveOpenDt() called.");
        if (rc != 0) {
            DebugTrace("[ERROR]CSVファイル(%s)をオープンできない", m_Facts.path.c_str());
            // A failed open does not stop the start: records are held and each later write tries
            // the file again. Nothing is held yet, so the event reports 0 records.
            OnWriteFailed(rc);
        }
        m_bStopping.store(false);
    }
    // The file is open before the first step, so no step finds it closed.
    if (m_Buffers) m_Buffers->SetWaker(m_Set, &WakeEvent());
    const int rc = StartWorker();
    if (rc != 0) {
        if (m_Buffers) m_Buffers->SetWaker(m_Set, nullptr);
        std::lock_guard<std::mutex> lock(m_FileLock);
        m_bStopping.store(true);
        m_File.Close();
    }
    return rc;
}

std::string CLoggingCSVThread::RecordLine(const LogBufferRecord& r) const {
    return CLog_AT::DataLine(varnex::logging::FormatLogDate(r.time), varnex::logging::FormatLogTime(r.time), r.pv,
                             r.mv, r.sp);
}

// Runs with m_FileLock held, so an observer must not call GetPath, GetWritten or GetFacts from the
// callback: the mutex is not recursive.
void CLoggingCSVThread::Notify(LogWriteEvent event) {
    event.atLog = m_Mode == kModeAt;
    event.path = m_Facts.path;
    if (m_Observer) m_Observer->OnLoggingWriteEvent(event);
}

void CLoggingCSVThread::TakeBuffered() {
    if (!m_Buffers) return;
    for (const LogBufferRecord& r : m_Buffers->TakeAll(m_Set)) {
        // The limit applies only while writes fail, and it drops the newest records, so those held
        // stay an unbroken run from the oldest.
        if (m_Failing && m_Held.size() >= kMaxHeldRecords) {
            // Nothing more can be held while the file takes nothing.
            ++m_Facts.failedWrites;
            ++m_Facts.lost;
            continue;
        }
        m_Held.push_back(r);
    }
}

void CLoggingCSVThread::OnWriteFailed(int error) {
    // Every held record has now met a failed write (those behind the one
    // tried could not be written either).
    m_Facts.failedWrites += static_cast<long>(m_Held.size() - m_HeldFailed);
    m_HeldFailed = m_Held.size();
    // One event per failing period; repeated failures change only the counts.
    if (m_Failing) return;
    m_Failing = true;
    const std::string text = LogFileErrorText(error);
    if (m_Facts.firstError.empty()) m_Facts.firstError = text;
    DebugTrace("[ERROR]CSVファイル(%s)のデータが書き込めない: %s", m_Facts.path.c_str(), text.c_str());
    LogWriteEvent event;
    event.kind = LogWriteEvent::kFailed;
    event.error = text;
    event.records = static_cast<long>(m_Held.size());
    Notify(event);
}

void CLoggingCSVThread::WriteHeld() {
    while (!m_Held.empty()) {
        // The header goes out in one Append with the first record. If that fails, the length stays
        // 0 and the next attempt writes both again.
        std::string bytes = m_File.Length() == 0 ? CLog_AT::HeaderLine() : std::string();
        bytes += RecordLine(m_Held.front());
        const int rc = m_File.Append(bytes);
        DebugTrace(m_Mode == kModeAt ? "logAt.SaveData() called." : "logData.SaveData() called.");
        if (rc != 0) {
            OnWriteFailed(rc);
            // The record stays at the front, so the next step retries it and the order in the file
            // is kept.
            return;
        }
        m_Held.pop_front();
        ++m_Facts.written;
        if (m_HeldFailed > 0) {
            --m_HeldFailed;
            ++m_Facts.recovered;
            ++m_RecoveredSinceFailure;
        }
    }
    // Reached only with nothing left to write. The IsOpen test matters when no record was held: an
    // empty queue does not show that a file which failed to open is usable.
    if (m_Failing && m_File.IsOpen()) {
        m_Failing = false;
        DebugTrace("CSVファイル(%s)に再び書き込めた: %ld", m_Facts.path.c_str(), m_RecoveredSinceFailure);
        LogWriteEvent event;
        event.kind = LogWriteEvent::kRecovered;
        event.records = m_RecoveredSinceFailure;
        m_RecoveredSinceFailure = 0;
        Notify(event);
    }
}

// Tries base.csv, then base-2.csv up to base-100.csv, and never overwrites an existing file. Only
// a taken name leads to the next one; another error ends the search, as it would probably meet
// every name in that folder. An empty result means failure, with the cause in `error`.
std::string CLoggingCSVThread::SaveInNewFile(const std::string& base, const std::string& bytes, int& error) {
    for (int k = 1; k <= kSaveNameTries; ++k) {
        const std::string path = base + (k == 1 ? std::string() : "-" + std::to_string(k)) + ".csv";
        int fd = -1;
        error = m_Fs->Open(path, ILogFileSystem::OpenMode::kCreateNew, fd);
        if (error == EEXIST) continue;
        if (error != 0) return "";
        error = m_Fs->WriteAt(fd, 0, bytes);
        const int closed = m_Fs->Close(fd);
        // A close can report a write error that came late, so it counts as a failed save too.
        if (error == 0) error = closed;
        if (error == 0) return path;
        // A part of the records in a file would pass for all of them.
        m_Fs->Remove(path);
        return "";
    }
    return "";
}

std::string CLoggingCSVThread::SaveHeld() {
    if (m_Held.empty()) return "";
    std::string bytes = CLog_AT::HeaderLine();
    for (const LogBufferRecord& r : m_Held) bytes += RecordLine(r);
    const std::string beside = UnsavedBase(m_Facts.path);
    const std::string inTemp = m_Fs->TempFolder() + "/" + FileNameOf(beside);
    int error = 0;
    std::string saved;
    // The log's own folder comes first. The temporary folder may be on another disk and still have
    // room when the first is full.
    for (const std::string& base : {beside, inTemp}) {
        saved = SaveInNewFile(base, bytes, error);
        if (!saved.empty()) break;
        DebugTrace("[ERROR]CSVファイル(%s)に書けなかったデータを%sに保存できない: %s", m_Facts.path.c_str(),
                   base.c_str(), LogFileErrorText(error).c_str());
    }
    const long count = static_cast<long>(m_Held.size());
    // Cleared on failure as well: the records are then counted as lost, and the returned text is
    // the error of the last folder tried.
    m_Held.clear();
    m_HeldFailed = 0;
    if (saved.empty()) {
        m_Facts.lost += count;
        return LogFileErrorText(error);
    }
    DebugTrace("CSVファイル(%s)に書けなかった%ld件を%sに保存した", m_Facts.path.c_str(), count, saved.c_str());
    m_Facts.saved = count;
    m_Facts.savedPath = saved;
    LogWriteEvent event;
    event.kind = LogWriteEvent::kSaved;
    event.savedPath = saved;
    event.records = count;
    Notify(event);
    return "";
}

void CLoggingCSVThread::Execute() {
    if (m_bStopping.load()) return;
    std::lock_guard<std::mutex> lock(m_FileLock);
    // Stop may have flushed and closed the file while this step waited.
    if (m_bStopping.load()) return;
    TakeBuffered();
    WriteHeld();
}

void CLoggingCSVThread::Stop() {
    if (!IsRunning()) {
        DebugTrace("No thread handle.");
        return;
    }
    // Set before the lock is taken, so a step that is waiting for the lock sees it at its second
    // check and leaves the closed file alone.
    m_bStopping.store(true);
    if (m_Buffers) m_Buffers->SetWaker(m_Set, nullptr);
    {
        std::lock_guard<std::mutex> lock(m_FileLock);
        // A last pass picks up samples appended since the worker's latest step.
        TakeBuffered();
        WriteHeld();
        const std::string saveError = SaveHeld();
        // Losses can come from the memory limit even when SaveHeld succeeded or had nothing to
        // save; its empty result then selects the other text.
        if (m_Facts.lost > 0) {
            LogWriteEvent event;
            event.kind = LogWriteEvent::kLost;
            event.error = saveError.empty() ? "more records than can be held in memory" : saveError;
            event.records = m_Facts.lost;
            Notify(event);
        }
        if (const int rc = m_File.Close()) {
            m_Facts.closeError = LogFileErrorText(rc);
            DebugTrace("[ERROR]CSVファイル(%s)をクローズできない: %s", m_Facts.path.c_str(), m_Facts.closeError.c_str());
        }
        DebugTrace(m_Mode == kModeAt ? "logAt.SaveClose() called." : "logData.SaveClose() called.");
    }
    // Called after the lock is released, so a step blocked on m_FileLock can still get through and
    // return.
    EndWorker();
}
