#pragma once
// How a command that drove the controller ended, as the command line tells
// it: which safety commands of the stop were acknowledged, and whether the
// reader of the program's output is still there.

#include <string>
#include <vector>

#include "comm/SafeStop.h"

namespace varnex::cli {

enum class SafetyStep {
    kNotSent,        // not part of this stop (STOP after a completed run with --no-stop)
    kDone,           // acknowledged by the controller
    kFailed,         // sent and refused or unanswered
    kNotConfirmed,   // its outcome is not known
};

// The safety commands of a logging run's stop.
struct SafeStopState {
    SafetyStep stop = SafetyStep::kNotSent;
    SafetyStep atCancel = SafetyStep::kNotSent;
    SafetyStep writeEnable = SafetyStep::kNotSent;
};

// From the messages the stop reports (the run's message ids): 18002 means
// STOP failed, 13000 that the AT cancel or the write-enable restore failed
// (which one is not told); only the first failure is reported, so the
// commands after it are not confirmed. `stopSent`: whether the stop included
// STOP (not after a completed run with the controller left running).
SafeStopState SafeStopFromMessages(const std::vector<int>& messages, bool stopSent);

// From the stop's own account, command by command. A stop that was never
// made (a run that ended without one) falls back to the messages.
SafeStopState SafeStopFromReport(const SafeStopReport& report, const std::vector<int>& messages, bool stopSent);

// True when a safety command failed or was not confirmed.
bool SafeStopFailed(const SafeStopState& state);

// One line: "controller left safe: STOP acknowledged, AT off, write
// enable as found", or what failed and what was not confirmed.
std::string SafeStopLine(const SafeStopState& state);

// True when `fd` is a pipe or socket whose reader has gone (a poll shows an
// error or hang-up on it); false for anything else and while it is read.
bool ReaderLeft(int fd);

}  // namespace varnex::cli
