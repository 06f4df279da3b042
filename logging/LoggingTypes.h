#pragma once
// Phases of a logging run and the notifications a run sends to its owner.

#include <cstdint>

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
    // False when the read failed and the values of the last sample were reused.
    bool fresh = true;
    // The phase the sample was taken in (what decides the log file it goes to).
    int phase = LOGGING_PHASE_NONE;
    // The state after the step that took it.
    LoggingProgress progress;
};

// Receives the notifications of a logging run. The calls come from the
// caller's own thread during LoggingPre/LoggingStart/LoggingStop and from the
// sampling worker during the run: an implementation hands them on (a queued
// signal, a queue) and returns at once. It must never call LoggingStop or
// anything else of the run from inside a notification.
class ILoggingObserver {
public:
    virtual ~ILoggingObserver() = default;
    // Every phase change, including LOGGING_PHASE_NONE at preparation.
    virtual void OnLoggingPhase(int phase) = 0;
    // A set-point write failed at a phase change, or the worker failed; the
    // run has been told to stop and the owner should call LoggingStop.
    virtual void OnLoggingError(int code) = 0;
    // Stopping could not bring the controller to a safe state; the id names
    // the message to show (kMsgCannotStopController, kMsgCommunicationError).
    virtual void OnLoggingMessage(int messageId) = 0;
    // Every recorded sample (optional: the page reads the display series instead).
    virtual void OnLoggingSample(const LoggingSample& sample) { (void)sample; }
};
