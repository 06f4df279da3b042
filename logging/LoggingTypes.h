#pragma once
// Phases of a logging run and the notifications a run sends to its owner.

#include <cstdint>
#include <string>

#include "platform/Clock.h"

// Phases of a logging run (the manager's phase value).
constexpr int LOGGING_PHASE_NONE = 0;     // prepared, online, not yet started
constexpr int LOGGING_PHASE_AT = 1;       // the controller's AT runs; samples go to the AT log
constexpr int LOGGING_PHASE_START = 2;    // settling at SP_Start; samples are only displayed
constexpr int LOGGING_PHASE_RISING = 3;   // baseline, SP step and response; samples go to the data log
constexpr int LOGGING_PHASE_STOP = 4;     // the user stopped the run during the rising phase
constexpr int LOGGING_PHASE_EXIT = 5;     // the run has ended normally

// Sub-phases of LOGGING_PHASE_RISING.
constexpr int RISINNG_PHASE_ADJUST = 0;        // baseline at SP_Start
constexpr int RISINNG_PHASE_REFER_THERMO = 1;  // the SP has just been stepped
constexpr int RISINNG_PHASE_TIME_NUMBER = 2;   // waiting for the 63 % point
constexpr int RISINNG_PHASE_WATCHING = 3;      // watching until the end

// Message-table ids a run reports when it cannot leave the controller safe.
constexpr int kMsgCannotStopController = 18002;
constexpr int kMsgCommunicationError = 13000;

// Where the run stands inside its phase, for a progress display.
struct LoggingProgress {
    int phase = LOGGING_PHASE_NONE;
    int risingSubPhase = RISINNG_PHASE_ADJUST;
    // Settling phase: PV outside the band (the settling time has not begun).
    bool outOfBand = true;
    double bandLow = 0.0;
    double bandHigh = 0.0;
    int adjustPeriodS = 0;
    double referThermo = 0.0;
    // Time spent so far in the current wait and its length (0 = not known
    // yet): settling in band, baseline, waiting for the 63 % point (no
    // length), watching.
    std::int64_t elapsedMs = 0;
    std::int64_t targetMs = 0;
};

// One sample as the run recorded it.
struct LoggingSample {
    std::int64_t calendarSeconds = 0;
    varnex::LocalTime localTime;
    double pv = 0.0;
    double mv = 0.0;
    double sp = 0.0;
    bool atRunning = false;
    // True when the values were measured by this sample's read; false when
    // the read failed and the values of the last sample were repeated (not
    // measured: show them as such).
    bool fresh = true;
    // The phase the sample was taken in (what decides the log file it goes to).
    int phase = LOGGING_PHASE_NONE;
    // The state after the step that took it.
    LoggingProgress progress;
};

// What a log writer tells while the run goes on, never once per sample:
// kFailed when a write fails while writing worked until then (or the file
// cannot be created at the writer's start), kRecovered when every record held
// since then has been written; kSaved and kLost once each when the writer
// ends with records that are not in its log file.
struct LogWriteEvent {
    enum Kind {
        kFailed,      // writing the log file failed; the records are held in memory
        kRecovered,   // the held records have been written to the log file, in order
        kSaved,       // records that never reached the log file were saved in savedPath
        kLost,        // records saved nowhere (no file could take them, or the hold was full)
    };
    Kind kind = kFailed;
    bool atLog = false;      // the AT log (else the data log)
    std::string path;        // the log file
    std::string savedPath;   // kSaved: the file holding the records
    std::string error;       // kFailed, kLost: the system's text of the failure
    long records = 0;        // kRecovered: written late; kSaved: saved; kLost: lost
};

// What a log writer met in its run; read after the writer has stopped.
// Every record whose write failed ends in exactly one of recovered, saved
// and lost.
struct LogWriteFacts {
    std::string path;        // the log file ("" before the writer's first start)
    long written = 0;        // records in the log file
    long failedWrites = 0;   // records that could not be written when they were taken
    long recovered = 0;      // of those, written to the log file later, in their place
    long saved = 0;          // of those, saved in savedPath when the writer ended
    long lost = 0;           // of those, saved nowhere (no file took them, or the hold was full)
    std::string savedPath;   // the file beside the log or in the temp folder ("" none)
    std::string firstError;  // the system's text of the first failure ("" none)
    std::string closeError;  // closing the log file failed ("" it closed)
    bool openFailed = false; // the log file could be neither created nor opened later
};

// Receives the notifications of a logging run. The calls come from the
// caller's own thread during LoggingPre/LoggingStart/LoggingStop and from the
// sampling worker and the log writers during the run: an implementation
// hands them on (a queued signal, a queue) and returns at once. It must never
// call LoggingStop or anything else of the run from inside a notification.
class ILoggingObserver {
public:
    virtual ~ILoggingObserver() = default;
    // Every phase change, including LOGGING_PHASE_NONE at preparation.
    virtual void OnLoggingPhase(int phase) = 0;
    // A set-point write was refused at a phase change, the controller has not
    // answered for the run's silence limit (kComControllerSilent), another
    // device (-12) or a restarted controller (kComControllerChanged) answers
    // after a reconnect, or the worker failed; the run has been told to stop
    // and the owner should call LoggingStop.
    virtual void OnLoggingError(int code) = 0;
    // Stopping could not bring the controller to a safe state; the id names
    // the message to show (kMsgCannotStopController, kMsgCommunicationError).
    virtual void OnLoggingMessage(int messageId) = 0;
    // Every recorded sample (optional: the page reads the display series instead).
    virtual void OnLoggingSample(const LoggingSample& sample) { (void)sample; }
    // A log file could not be written, could be written again, or its writer
    // ended with records that are not in it (comes from a log writer's thread).
    virtual void OnLoggingWriteEvent(const LogWriteEvent& event) = 0;
};
