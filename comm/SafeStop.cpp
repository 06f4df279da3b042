/*
 * Puts a safety result into words; the final return catches a number cast from outside the
 * enumeration.
 */
#include "comm/SafeStop.h"

const char* SafetyResultText(SafetyResult result) {
    switch (result) {
        case SafetyResult::kNotNeeded: return "not needed";
        case SafetyResult::kNotRunning: return "not running";
        case SafetyResult::kAcknowledged: return "acknowledged";
        case SafetyResult::kFailed: return "failed";
    }
    return "unknown";
}
