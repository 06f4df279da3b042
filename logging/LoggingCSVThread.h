#pragma once
// A log writer: stores the samples of one phase of a logging run in its log
// file in the work folder - mode 1 the AT phase in '<prefix>_Log_AT.csv',
// any other mode (the page uses 3) the rising phase in '<prefix>_Log_data.csv'.
//
// The writer takes records out of its buffer set in sampling order and
// appends them to the file, which stays open from Start to Stop. Every record
// written is flushed to the operating system at once, and the sampler wakes
// the writer as soon as it buffers a record, so a crash of the tool loses at
// most the sample being taken. Stop writes whatever is still buffered, then
// closes the file.
//
// Failures to open or write the file are traced and counted
// (GetWriteFailures); they do not stop the writer or the run.

#include <atomic>
#include <mutex>
#include <string>

#include "files/SeriesFiles.h"
#include "logging/LogBuffers.h"
#include "logging/LoggingThread.h"

class CLoggingCSVThread : public CLoggingThread {
public:
    static constexpr int kModeAt = 1;
    static constexpr int kModeRising = 3;

    explicit CLoggingCSVThread(varnex::IClock& clock);
    ~CLoggingCSVThread() override;

    // Wiring by the owner before Prepare.
    void SetMode(int mode) { m_Mode = mode; }
    int GetMode() const { return m_Mode; }
    void SetLogBuffers(CLogBuffers* buffers) { m_Buffers = buffers; }

    // Picks the buffer set by the mode; 0.
    int Prepare(ILoggingObserver* observer) override;
    // Creates the file anew (work folder and project prefix of the store),
    // then starts the worker. Records buffered before Start are kept and
    // written. 0, or -9999 when no worker could be started.
    int Start() override;
    // Writes every buffered record.
    void Execute() override;
    // Writes every buffered record, closes the file, ends the worker.
    void Stop() override;

    // The file of the current or last run ("" before the first Start).
    std::string GetPath() const;
    // Records written and records that could not be written since Start.
    long GetWritten() const { return m_Written.load(); }
    long GetWriteFailures() const { return m_WriteFailures.load(); }
    bool OpenFailed() const { return m_OpenFailed.load(); }

private:
    // With the file lock held: takes the buffered records and writes them.
    void WriteBuffered();
    CLog_AT& File() { return m_Mode == kModeAt ? m_logAt : m_logData; }

    int m_Mode = kModeAt;
    CLogBuffers* m_Buffers = nullptr;
    CLogBuffers::Set m_Set = CLogBuffers::kAtSet;
    CLog_AT m_logAt;
    CLog_AT m_logData;
    std::atomic<bool> m_bStopping{true};
    // Serialises the worker's writes and Stop's flush and close.
    mutable std::mutex m_FileLock;
    std::string m_Path;
    std::atomic<long> m_Written{0};
    std::atomic<long> m_WriteFailures{0};
    std::atomic<bool> m_OpenFailed{false};
};
