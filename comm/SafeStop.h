#pragma once
// Leaving the controller safe at the end of a logging run or after a failed
// start, and the account of what was actually achieved.
//
// A safe stop sends, on the connection of the run:
//   STOP              when the plan asks for it (every end but a normal end
//                     configured to leave the controller running);
//   AT cancel         when AT runs, and also whenever its state cannot be
//                     read (a cancel sent in vain does no harm, a running AT
//                     left behind keeps driving the heater);
//   write enable off  when it was off before the run.
// STOP and the AT cancel are tried in turn, round after round, until both
// are acknowledged or the bound has passed since the stop began, so a refused
// STOP never holds the cancel back. Then comes a last round with write enable
// off at its end: a STOP still pending is tried once more first, so it is
// never given up while a later exchange works (and never sent after write
// enable is off, when the controller would refuse it). Write enable off is
// retried until the bound as well. At least one round is made whatever the
// bound. After an exchange met with silence the port is in doubt: it is
// closed, reopened and the controller identified by its model number before
// anything else is sent; another device on the same path receives nothing
// but the model read.

#include <cstdint>
#include <string>

namespace varnex {

// How long the safety commands of a stop are retried (clock time from the
// start of the stop) before the stop is reported as failed.
constexpr std::int64_t kSafetyRetryBoundMs = 30000;
// Pause between two rounds of a safe stop whose commands all failed.
constexpr std::int64_t kSafetyRetryPauseMs = 1000;

}  // namespace varnex

// What became of one safety command.
enum class SafetyResult {
    kNotNeeded,      // not part of this stop
    kNotRunning,     // AT cancel only: the status word showed no AT running
    kAcknowledged,   // sent and acknowledged by the controller
    kFailed,         // not acknowledged within the bound
};

// A short English text for a result ("acknowledged", ...).
const char* SafetyResultText(SafetyResult result);

struct SafeStopPlan {
    bool stop = true;              // switch the controller to STOP
    bool cancelAt = true;          // cancel AT (see above)
    bool wasWriteEnabled = true;   // false: switch write enable off again
    bool reopenFirst = false;      // the port is in doubt: reopen and identify before sending
    std::int64_t boundMs = varnex::kSafetyRetryBoundMs;
};

struct SafeStopReport {
    bool made = false;             // a safe stop was carried out at all
    SafetyResult stop = SafetyResult::kNotNeeded;
    SafetyResult atCancel = SafetyResult::kNotNeeded;
    SafetyResult writeEnable = SafetyResult::kNotNeeded;
    bool otherDevice = false;      // another device answered on the port; it was sent nothing
    int rounds = 0;                // rounds of STOP / AT cancel tries

    // Nothing failed (true also when no stop was made).
    bool Safe() const {
        return stop != SafetyResult::kFailed && atCancel != SafetyResult::kFailed &&
               writeEnable != SafetyResult::kFailed;
    }
};

// One sample of a logging run with the whole status as read.
struct LoggingReadout {
    bool atRunning = false;
    bool writeEnabled = false;
    float pv = 0.0f;
    float sp = 0.0f;
    float mv = 0.0f;
};

// What the command set has seen of the line.
struct LinkState {
    std::int64_t lastHeardMs = -1;    // clock time of the last answer frame received (-1: none)
    bool lastFailureRefused = false;  // the last failed exchange was answered with a refusal,
                                      // not met with silence or a garbled line
};
