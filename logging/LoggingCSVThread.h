#pragma once
// A log writer: stores the samples of one phase of a logging run in its log
// file in the work folder - mode 1 the AT phase in '<prefix>_Log_AT.csv',
// any other mode (the page uses 3) the rising phase in '<prefix>_Log_data.csv'.
//
// The writer takes records out of its buffer set in sampling order and
// appends them to the file, which stays open from Start to Stop. Every record
// reaches the operating system as soon as it is written, and the sampler
// wakes the writer as soon as it buffers a record, so a crash of the tool
// loses at most the sample being taken. Stop writes whatever is still
// buffered, then closes the file.
//
// A file that cannot be written (a full disk, a vanished folder) neither
// stops the writer nor the run, and loses nothing:
//  - the records that could not be written are held in memory, oldest first,
//    and the observer hears of the failure at once (OnLoggingWriteEvent
//    kFailed), once, not once per record;
//  - every later step tries again; when writing works again the held
//    records are written in their place, without gap or double and without
//    a broken line (kRecovered);
//  - at Stop, records still held are saved in a new file beside the log
//    ('<prefix>_Log_data-unsaved.csv', numbered when the name is taken), else
//    in the temp folder (kSaved with the path); only when no file takes them
//    are they counted as lost (kLost). The file has the log's header and
//    format and holds the records that follow the log file's last line.
// At most kMaxHeldRecords records are held; later ones are counted as lost.
// GetFacts tells what happened.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "logging/LogBuffers.h"
#include "logging/LogFileAppender.h"
#include "logging/LogFileSystem.h"
#include "logging/LoggingThread.h"
#include "store/Series.h"

class CLoggingCSVThread : public CLoggingThread {
public:
    static constexpr int kModeAt = 1;
    static constexpr int kModeRising = 3;
    // A run's table: no log is ever read beyond its 60000th record.
    static constexpr std::size_t kMaxHeldRecords = static_cast<std::size_t>(kSeriesCapacity);

    explicit CLoggingCSVThread(varnex::IClock& clock);
    ~CLoggingCSVThread() override;

    // Wiring by the owner before Prepare.
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }
    void SetLogBuffers(CLogBuffers* buffers) { m_Buffers = buffers; }
    // The file system of the next Start (the real one by default); it must
    // outlive the writer's run.
    void SetFileSystem(ILogFileSystem& fs);

    // Picks the buffer set by the mode; 0.
    int Prepare(ILoggingObserver* observer) override;
    // Creates the file anew (work folder and project prefix of the store),
    // then starts the worker. Records buffered before Start are kept and
    // written. 0, or -9999 when no worker could be started.
    int Start() override;
    // Writes the held and the buffered records, in order, until one fails.
    void Execute() override;
    // Writes every buffered record, saves elsewhere what cannot be written,
    // closes the file, ends the worker.
    void Stop() override;

    // The file of the current or last run ("" before the first Start).
    std::string GetPath() const;
    // Records written to the file since Start.
    long GetWritten() const;
    // What the current or last run met (complete once Stop has returned).
    LogWriteFacts GetFacts() const;

private:
    // With the file lock held: moves the buffered records behind the held ones.
    void TakeBuffered();
    // With the file lock held: writes the held records in order until one fails.
    void WriteHeld();
    // With the file lock held: a write failed with `error`.
    void OnWriteFailed(int error);
    // With the file lock held, at the end: saves the held records in a file of
    // their own, or counts them as lost and returns the reason.
    std::string SaveHeld();
    // Creates a new file under one of the names made from `base` and writes
    // `bytes` into it; the name taken, or "" (`error` set) when none could.
    std::string SaveInNewFile(const std::string& base, const std::string& bytes, int& error);
    std::string RecordLine(const LogBufferRecord& r) const;
    void Notify(LogWriteEvent event);

    int m_Mode = kModeAt;
    CLogBuffers* m_Buffers = nullptr;
    CLogBuffers::Set m_Set = CLogBuffers::kAtSet;
    ILogFileSystem* m_Fs = &PosixLogFileSystem();
    std::atomic<bool> m_bStopping{true};
    // Serialises the worker's writes and Stop's flush and close, and guards
    // every field below.
    mutable std::mutex m_FileLock;
    CLogFileAppender m_File{PosixLogFileSystem()};
    // Records taken out of the buffers and not yet in the file, oldest first;
    // the first m_HeldFailed of them have met a failed write.
    std::deque<LogBufferRecord> m_Held;
    std::size_t m_HeldFailed = 0;
    // A failure has been reported and writing has not worked since.
    bool m_Failing = false;
    long m_RecoveredSinceFailure = 0;
    LogWriteFacts m_Facts;
};
